#include "ui/codebuffer.h"

#include <QMimeData>

#include "ui/settingsform.h"

QMimeData* CodeBuffer::createMimeDataFromSelection() const {
    auto* copied = new QMimeData;
    copied->setText(withCrLfLineBreaks(textCursor().selectedText()));
    return copied;
}
