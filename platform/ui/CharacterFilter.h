#pragma once

#include <QValidator>

class QLineEdit;

// Accepts a text only when each of its characters is one of a given set.
class CharacterFilter : public QValidator {
    Q_OBJECT
public:
    CharacterFilter(QString allowed, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
    const QString& Allowed() const { return allowed_; }

private:
    QString allowed_;
};

// Lets the user type only the characters of allowed into edit; an empty set lifts the filter.
// Text set from code is not filtered.
void SetFilterChar(QLineEdit* edit, const QString& allowed);
