#include "ui/panel/settingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "codegen/concat.h"
#include "ui/panel/crlftext.h"

namespace pelmora {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget& field(const QWidget& form, std::string_view name) {
    auto* widget = form.findChild<QWidget*>(toQString(name));
    if (widget == nullptr) throw std::logic_error(concat("No settings field ", name));
    return *widget;
}

// A field shows its setting as the setting's kind says; a field of another class is a fault of
// the form, not of the user.
[[noreturn]] void wrongClass(const QWidget& widget, const SettingField& setting) {
    throw std::logic_error(concat("Field ", setting.name, " cannot show its setting: ",
                                  widget.metaObject()->className()));
}

// One line: a line edit, or a combo box that offers some texts and takes any.
QLineEdit* lineOf(QWidget& widget) {
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(&widget);
}

std::string fieldText(QWidget& widget, const SettingField& setting) {
    switch (setting.kind) {
        case SettingKind::MultiLineText:
            if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&widget)) return plainText(*memo);
            break;
        case SettingKind::Choice:
            // Two choices: the first unchecked, the second checked.
            if (const auto* box = qobject_cast<const QCheckBox*>(&widget); box != nullptr && setting.choices.size() == 2)
                return std::string(setting.choices[box->isChecked() ? 1 : 0]);
            break;
        case SettingKind::Text:
        case SettingKind::WholeNumber:
        case SettingKind::Colour:
            if (const QLineEdit* edit = lineOf(widget)) return edit->text().toStdString();
            break;
    }
    wrongClass(widget, setting);
}

void setFieldText(QWidget& widget, const SettingField& setting, std::string_view text) {
    switch (setting.kind) {
        case SettingKind::MultiLineText:
            if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return setPlainText(*memo, text);
            break;
        case SettingKind::Choice:
            if (auto* box = qobject_cast<QCheckBox*>(&widget); box != nullptr && setting.choices.size() == 2) {
                if (text != setting.choices[0] && text != setting.choices[1])
                    throw std::logic_error(concat("No choice of ", setting.name, ": ", text));
                return box->setChecked(text == setting.choices[1]);
            }
            break;
        case SettingKind::Text:
        case SettingKind::WholeNumber:
        case SettingKind::Colour:
            if (QLineEdit* edit = lineOf(widget)) return edit->setText(toQString(text));
            break;
    }
    wrongClass(widget, setting);
}

}  // namespace

Settings settingsFromFields(const QWidget& form) {
    Settings settings;
    for (const SettingField& setting : settingFields())
        settings.*setting.text = fieldText(field(form, setting.name), setting);
    return settings;
}

Layout layoutInFields(const QWidget& form) {
    const SettingField& setting = *std::ranges::find(settingFields(), &Settings::chkxiandai, &SettingField::text);
    Settings settings;
    settings.*setting.text = fieldText(field(form, setting.name), setting);
    return layoutOf(settings);
}

void fillFieldsWithSettings(QWidget& form, const Settings& settings) {
    for (const SettingField& setting : settingFields())
        setFieldText(field(form, setting.name), setting, settings.*setting.text);
}

void watchFieldChanges(QWidget& form, QObject& context, const std::function<void(FieldChange)>& changed) {
    const auto typed = [changed] { changed(FieldChange::Typed); };
    for (const SettingField& setting : settingFields()) {
        QWidget& widget = field(form, setting.name);
        if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
            QObject::connect(box, &QCheckBox::toggled, &context, [changed] { changed(FieldChange::Chosen); });
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) {
            QObject::connect(memo, &QPlainTextEdit::textChanged, &context, typed);
        } else if (QLineEdit* edit = lineOf(widget)) {
            QObject::connect(edit, &QLineEdit::textChanged, &context, typed);
        } else {
            wrongClass(widget, setting);
        }
    }
}

void liftLengthLimits(QWidget& form) {
    for (const SettingField& setting : settingFields()) {
        if (QLineEdit* edit = lineOf(field(form, setting.name))) edit->setMaxLength(std::numeric_limits<int>::max());
    }
}

}  // namespace pelmora
