/*
 * A line edit's typing is limited to a character set by a validator that accepts a text only when
 * each of its characters is in the set.
 */
#include "CharacterFilter.h"

#include <QLineEdit>

#include <algorithm>

CharacterFilter::CharacterFilter(QString allowed, QObject* parent)
    : QValidator(parent), allowed_(std::move(allowed)) {}

QValidator::State CharacterFilter::validate(QString& input, int&) const {
    // An empty text passes, since all_of holds over no characters: against allowed "ab", "ba" is
    // Acceptable and "bc" Invalid.
    const bool allAllowed =
        std::all_of(input.cbegin(), input.cend(), [this](QChar c) { return allowed_.contains(c); });
    return allAllowed ? Acceptable : Invalid;
}

void SetFilterChar(QLineEdit* edit, const QString& allowed) {
    const QValidator* old = edit->validator();
    edit->setValidator(allowed.isEmpty() ? nullptr : new CharacterFilter(allowed, edit));
    // The old validator is deleted only when the edit owns it, as every one made here does.
    if (old && old->parent() == edit)
        delete old;
}
