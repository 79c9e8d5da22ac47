#include "ui/settingsform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <limits>
#include <stdexcept>

#include "codegen/concat.h"

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget& field(const QWidget& form, std::string_view name) {
    auto* widget = form.findChild<QWidget*>(toQString(name));
    if (widget == nullptr) throw std::logic_error(pelmora::concat("No settings field ", name));
    return *widget;
}

std::string fieldText(const QWidget& widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text().toStdString();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->currentText().toStdString();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&widget)) return plainText(*memo);
    throw std::logic_error(pelmora::concat("Not a settings field: ", widget.objectName().toStdString()));
}

void setFieldText(QWidget& widget, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(&widget)) return edit->setText(toQString(text));
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->setCurrentText(toQString(text));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return setPlainText(*memo, text);
    throw std::logic_error(pelmora::concat("Not a settings field: ", widget.objectName().toStdString()));
}

}  // namespace

pelmora::Settings readSettings(const QWidget& form) {
    pelmora::Settings settings;
    for (const pelmora::SettingField& setting : pelmora::settingFields())
        settings.*setting.text = fieldText(field(form, setting.name));
    return settings;
}

void writeSettings(QWidget& form, const pelmora::Settings& settings) {
    for (const pelmora::SettingField& setting : pelmora::settingFields())
        setFieldText(field(form, setting.name), settings.*setting.text);
}

void liftLengthLimits(QWidget& form) {
    for (const pelmora::SettingField& setting : pelmora::settingFields()) {
        QWidget& widget = field(form, setting.name);
        auto* edit = qobject_cast<QLineEdit*>(&widget);
        if (auto* combo = qobject_cast<QComboBox*>(&widget)) edit = combo->lineEdit();
        if (edit != nullptr) edit->setMaxLength(std::numeric_limits<int>::max());
    }
}

// Starts from the raw text because plain-text export turns non-breaking spaces into blanks.
QString withCrLfLineBreaks(QString rawText) {
    rawText.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return rawText.replace(u'\n', QStringLiteral("\r\n"));
}

std::string plainText(const QPlainTextEdit& edit) {
    return withCrLfLineBreaks(edit.document()->toRawText()).toStdString();
}

void setPlainText(QPlainTextEdit& edit, std::string_view text) { edit.setPlainText(toQString(text)); }
