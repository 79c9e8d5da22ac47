#include "ui/panel/codereaddialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/panel/filebytes.h"
#include "ui/services/runhandler.h"
#include "ui/services/settingsfilechooser.h"

namespace pelmora {

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    made->setAutoDefault(false);
    return made;
}

}  // namespace

CodeReadDialog::CodeReadDialog(QWidget* window, MessageSink& messages, SettingsFileChooser& files, QString folder,
                               Read read)
    : QDialog(window),
      messages_(messages),
      files_(files),
      folder_(std::move(folder)),
      read_(std::move(read)),
      text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("dlgdaima"));
    setWindowTitle(QStringLiteral("从代码读入"));
    auto* hint = new QLabel(QStringLiteral("粘贴本程序生成的搜索框代码、结合代码或保存的店铺页面，"
                                           "或打开含有它的文件（.html、.htm、.txt）："),
                            this);
    hint->setWordWrap(true);
    hint->setBuddy(text_);
    text_->setObjectName(QStringLiteral("mmodaima"));
    text_->setAccessibleName(QStringLiteral("代码"));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QPushButton* open = button(QStringLiteral("btndakai"), QStringLiteral("打开文件…"), this);
    QPushButton* readButton = button(QStringLiteral("btnduru"), QStringLiteral("读入"), this);
    QPushButton* cancel = button(QStringLiteral("btnquxiao"), QStringLiteral("取消"), this);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(readButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    // 读入 closes the dialog only once the code is read.
    connect(readButton, &QPushButton::clicked, this, &CodeReadDialog::btnduruClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(open, &QPushButton::clicked, this, &CodeReadDialog::btndakaiClick);

    auto* row = new QHBoxLayout;
    row->addWidget(open);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(text_, 1);
    layout->addLayout(row);
    resize(640, 420);
}

std::string CodeReadDialog::code() const {
    const QString shown = text_->toPlainText();
    if (opened_ && opened_->shown == shown) return opened_->bytes;
    return shown.toStdString();
}

// A file that cannot be opened leaves the text box as it was.
void CodeReadDialog::btndakaiClick() {
    runHandler(this, messages_, [this] {
        const std::optional<QString> path = files_.openCodeName(this, folder_);
        if (!path) return;
        std::string bytes = readFileBytes(*path);
        text_->setPlainText(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        opened_ = OpenedFile{.bytes = std::move(bytes), .shown = text_->toPlainText()};
    });
}

void CodeReadDialog::btnduruClick() {
    runHandler(this, messages_, [this] {
        read_(code());
        accept();
    });
}

}  // namespace pelmora
