#pragma once

#include <QString>
#include <QStringList>

#include "UnitBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF"; // U+FEFF

// UTF-8 text as a QString. A byte-order mark at its start is text here (QString::fromUtf8 would
// drop it): a cell or a reply value may begin with one.
QString TextOfUtf8(std::string_view utf8);

// Texts held one after another as UTF-8 in one buffer, with the 32-bit end of each: a large list
// costs its bytes plus four per text and no allocation per text. A text is made a QString only
// when asked for.
class TextColumn {
public:
    int Size() const { return static_cast<int>(ends_.size()); }
    std::string_view Utf8(int i) const {
        const uint32_t start = Start(i);
        return std::string_view(bytes_.data() + start, ends_[i] - start);
    }
    QString Text(int i) const { return TextOfUtf8(Utf8(i)); }
    // Every text, one after another.
    std::string_view AllBytes() const { return std::string_view(bytes_.data(), bytes_.size()); }
    // The text whose bytes hold offset (Size() past the end).
    int IndexAt(size_t offset) const;
    // Where text i ends in AllBytes().
    size_t End(int i) const { return ends_[i]; }

    void Append(std::string_view utf8);
    void Append(const QString& text);
    // Writing a text before the last moves the ones after it: meant for small tables.
    void Set(int i, std::string_view utf8);
    void Erase(int i);
    // New texts are empty.
    void Resize(int count);
    // Room for count texts of bytes in all; a bound may be generous, ShrinkToFit gives the rest
    // back without touching it.
    void Reserve(int count, size_t bytes);
    void Clear();
    // Gives back the room a fill of unknown size reserved.
    void ShrinkToFit();
    // Appends the texts from..to-1 of source.
    void AppendRange(const TextColumn& source, int from, int to);

    bool operator==(const TextColumn& other) const = default;

private:
    uint32_t Start(int i) const { return i > 0 ? ends_[i - 1] : 0; }
    void CheckRoom(size_t more) const;

    UnitBuffer<char> bytes_;
    UnitBuffer<uint32_t> ends_;
};

// A list of texts held as one TextColumn, shared by its copies until one of them is written.
class TextList {
public:
    TextList() = default;
    TextList(const QStringList& texts);

    int size() const { return column_ ? column_->Size() : 0; }
    bool isEmpty() const { return size() == 0; }
    QString at(int i) const { return column_->Text(i); }
    QString operator[](int i) const { return at(i); }
    const TextColumn* Column() const { return column_.get(); }

    void clear() { column_.reset(); }
    void append(const QString& text) { Own().Append(text); }
    // Replaces the texts with column's.
    void Assign(TextColumn column);

    QStringList ToStringList() const;

private:
    TextColumn& Own();

    std::shared_ptr<TextColumn> column_;
};
