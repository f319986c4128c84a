#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace fibulon {

// Reads a booking text line by line, each field a view into the text: a
// booking of a thousand lines is checked without a string per field. Only a
// quoted field with "" inside is written out once more, into strings the
// reader keeps for as long as it lives.
//
// The format is the one SplitBookingText describes.
class BookingTextReader {
public:
    // Room for the fields of a booking line without a heap allocation.
    using Fields = QVarLengthArray<QStringView, 17>;

    // text must outlive the reader and the views it hands out.
    explicit BookingTextReader(QStringView text);

    // The fields of the next line; false at the end of the text, or when the
    // line breaks the format (then Malformed() is true).
    bool NextLine(Fields& fields);
    bool Malformed() const { return m_malformed; }

private:
    bool EndsField(qsizetype at) const;
    bool ReadQuoted(QStringView& field);

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_done = false;
    bool m_malformed = false;
    std::vector<QString> m_unescaped;
};

} // namespace fibulon
