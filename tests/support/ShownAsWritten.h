// The check that a label shows its text as written, not as markup.
#pragma once

#include <QLabel>

#include <gtest/gtest.h>

// The label shows its text as written: tags are not read as markup, and every character of the
// text is laid out (a heading of one letter would be far narrower than its tags).
inline ::testing::AssertionResult ShownAsWritten(const QLabel* label) {
    if (label->textFormat() != Qt::PlainText)
        return ::testing::AssertionFailure()
               << label->objectName().toStdString() << " reads its text as markup";
    const int written = label->fontMetrics().horizontalAdvance(label->text());
    if (label->sizeHint().width() < written)
        return ::testing::AssertionFailure()
               << label->objectName().toStdString() << " lays out " << label->sizeHint().width()
               << " pixels of a text " << written << " pixels wide";
    return ::testing::AssertionSuccess();
}
