/*
 * Keeps texts end to end in one UTF-8 byte buffer, with a 32-bit end offset for each; text i runs
 * from the end before it (or zero) to its own end. Set and Erase shift the bytes after the text
 * and adjust every later end, while Append and AppendRange only add at the back. CheckRoom keeps
 * the byte count within 32 bits so that every end fits. TextList holds one column behind a shared
 * pointer and copies it on the first write while it is shared.
 */
#include "TextColumn.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

QString TextOfUtf8(std::string_view utf8) {
    const QByteArrayView bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (utf8.starts_with(kUtf8ByteOrderMark)) {
        // ConvertInitialBom makes the decoder turn the leading mark into a U+FEFF character
        // instead of skipping it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

void TextColumn::CheckRoom(size_t more) const {
    // Throws before any byte is added, so a failed append leaves the column unchanged.
    if (more > std::numeric_limits<uint32_t>::max() - bytes_.size())
        throw std::length_error("a text column holds less than 4 GiB");
}

int TextColumn::IndexAt(size_t offset) const {
    // The first text whose end lies past offset holds it, and empty texts are skipped: with ends
    // [2,2,5], offset 2 gives 2, and offset 5 gives 3, which is Size().
    return static_cast<int>(std::upper_bound(ends_.begin(), ends_.end(), offset) - ends_.begin());
}

void TextColumn::Append(std::string_view utf8) {
    CheckRoom(utf8.size());
    bytes_.Append(utf8.data(), utf8.size());
    ends_.push_back(static_cast<uint32_t>(bytes_.size()));
}

void TextColumn::Append(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Append(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void TextColumn::Set(int i, std::string_view utf8) {
    const uint32_t start = Start(i);
    const uint32_t length = ends_[i] - start;
    if (utf8.size() > length) {
        CheckRoom(utf8.size() - length);
        bytes_.Insert(start, utf8.size() - length);
    } else {
        bytes_.Erase(start, length - utf8.size());
    }
    std::memcpy(bytes_.data() + start, utf8.data(), utf8.size());
    // Unsigned wrap turns the shorter case into a subtraction mod 2^32: going from 5 bytes to 3
    // adds 2^32-2 to each later end, which takes 2 off it.
    const auto delta = static_cast<uint32_t>(utf8.size() - length); // wraps when shorter
    for (size_t k = static_cast<size_t>(i); k < ends_.size(); ++k)
        ends_[k] += delta;
}

void TextColumn::Erase(int i) {
    const uint32_t start = Start(i);
    const uint32_t length = ends_[i] - start;
    bytes_.Erase(start, length);
    ends_.Erase(static_cast<size_t>(i), 1);
    for (size_t k = static_cast<size_t>(i); k < ends_.size(); ++k)
        ends_[k] -= length;
}

void TextColumn::Resize(int count) {
    count = std::max(count, 0);
    // Cuts the bytes at the start of the first dropped text, and the new ends all point at the
    // byte count, so the added texts are empty.
    if (count < Size())
        bytes_.resize(Start(count));
    const size_t from = ends_.size();
    ends_.resize(static_cast<size_t>(count));
    for (size_t k = from; k < ends_.size(); ++k)
        ends_[k] = static_cast<uint32_t>(bytes_.size());
}

void TextColumn::Reserve(int count, size_t bytes) {
    ends_.reserve(ends_.size() + static_cast<size_t>(std::max(count, 0)));
    bytes_.reserve(bytes_.size() + bytes);
}

void TextColumn::Clear() {
    bytes_.clear();
    ends_.clear();
}

void TextColumn::ShrinkToFit() {
    bytes_.shrink_to_fit();
    ends_.shrink_to_fit();
}

void TextColumn::AppendRange(const TextColumn& source, int from, int to) {
    if (from >= to)
        return;
    const uint32_t begin = source.Start(from);
    const uint32_t end = source.ends_[to - 1];
    CheckRoom(end - begin);
    // Moves the source ends to where the bytes land: with source ends [3,7,10], from 1 and to 3,
    // and an empty column, shift wraps to -3 and the ends pushed are 4 and 7.
    const auto shift = static_cast<uint32_t>(bytes_.size() - begin); // wraps when smaller
    bytes_.Append(source.bytes_.data() + begin, end - begin);
    for (int k = from; k < to; ++k)
        ends_.push_back(source.ends_[k] + shift);
}

TextList::TextList(const QStringList& texts) {
    for (const QString& text : texts)
        append(text);
}

TextColumn& TextList::Own() {
    if (!column_)
        column_ = std::make_shared<TextColumn>();
    else if (column_.use_count() > 1)
        column_ = std::make_shared<TextColumn>(*column_);
    return *column_;
}

void TextList::Assign(TextColumn column) {
    column_ = std::make_shared<TextColumn>(std::move(column));
}

QStringList TextList::ToStringList() const {
    QStringList texts;
    texts.reserve(size());
    for (int i = 0; i < size(); ++i)
        texts.append(at(i));
    return texts;
}
