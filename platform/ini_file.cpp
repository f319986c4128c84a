#include "platform/ini_file.h"

#include "platform/text_decoding.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

namespace platform {
namespace {

// Settings files are a few kilobytes. Anything beyond this is not one and is
// not loaded into memory at all.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Windows also counts Ctrl+Z (the old end-of-file mark) as white space here.
bool IsBlank(QChar c) {
    return c.isSpace() || c == QChar(0x1A);
}

QStringView Trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Names and values are C strings on Windows: a NUL ends them.
QStringView CutAtNul(QStringView text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.first(nul);
}

QString FoldedName(QStringView name) {
    return CutAtNul(Trimmed(name)).toString().toCaseFolded();
}

QStringView WithoutEnclosingQuotes(QStringView value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

QString CutToMaximum(QStringView text, qsizetype maxChars) {
    if (maxChars <= 0)
        return QString();
    if (text.size() <= maxChars)
        return text.toString();
    qsizetype length = maxChars;
    if (text[length - 1].isHighSurrogate())
        --length;
    return text.first(length).toString();
}

// Calls visit(line) for every non-blank line, trimmed, in file order; stops
// early when visit returns false.
template <typename Visit>
void ForEachLine(QStringView text, qsizetype from, Visit visit) {
    qsizetype pos = from;
    const qsizetype size = text.size();
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && !IsLineBreak(text[end]))
            ++end;
        const QStringView line = Trimmed(text.sliced(pos, end - pos));
        while (end < size && IsLineBreak(text[end]))
            ++end;
        if (!line.isEmpty() && !visit(line))
            return;
        pos = end;
    }
}

// The name of a "[name]" line, or nothing when the line is no section header.
std::optional<QStringView> SectionName(QStringView line) {
    if (line.front() != u'[')
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return line.sliced(1, close - 1);
}

} // namespace

IniFile::IniFile(QString text) : m_text(std::move(text)) {}

IniFile IniFile::Load(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kMaxFileSize)
        return IniFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    // Read in pieces rather than with read(kMaxFileSize + 1), which sets
    // aside the whole maximum up front for every few-kilobyte file. The
    // limit still holds when the file grows while it is read.
    QByteArray bytes;
    bytes.reserve(info.size());
    char piece[64 * 1024];
    for (qint64 n; (n = file.read(piece, sizeof piece)) > 0;) {
        if (bytes.size() + n > kMaxFileSize)
            return IniFile();
        bytes.append(piece, n);
    }
    return IniFile(DecodeSettingsText(bytes));
}

const IniFile::SectionIndex& IniFile::IndexSection(QStringView section) const {
    const QString wanted = FoldedName(section);
    const auto cached = m_sections.constFind(wanted);
    if (cached != m_sections.cend())
        return *cached;

    SectionIndex index;
    const QStringView text(m_text);
    ForEachLine(text, 0, [&](QStringView line) {
        const auto name = SectionName(line);
        if (index.found) {
            if (name)
                return false; // the next section ends the first one of this name
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                return true;
            const QString key = FoldedName(line.first(equals));
            if (!index.keys.contains(key)) {
                const QStringView value = Trimmed(line.sliced(equals + 1));
                index.keys.insert(key, {value.data() - text.data(), value.size()});
            }
            return true;
        }
        if (name && FoldedName(*name) == wanted)
            index.found = true;
        return true;
    });
    return *m_sections.insert(wanted, std::move(index));
}

std::optional<QStringView> IniFile::FindValue(QStringView section, QStringView key) const {
    if (m_text.isEmpty())
        return std::nullopt;
    const SectionIndex& index = IndexSection(section);
    const auto found = index.keys.constFind(FoldedName(key));
    if (found == index.keys.cend())
        return std::nullopt;
    return QStringView(m_text).sliced(found->begin, found->length);
}

QString IniFile::GetString(QStringView section, QStringView key, QStringView defaultValue,
                           qsizetype maxChars) const {
    if (const auto value = FindValue(section, key))
        return CutToMaximum(WithoutEnclosingQuotes(CutAtNul(*value)), maxChars);
    qsizetype end = defaultValue.size();
    while (end > 0 && defaultValue[end - 1] == u' ')
        --end;
    return CutToMaximum(defaultValue.first(end), maxChars);
}

int IniFile::GetInt(QStringView section, QStringView key, int defaultValue) const {
    const auto value = FindValue(section, key);
    if (!value)
        return defaultValue;
    const QStringView text = WithoutEnclosingQuotes(CutAtNul(*value));
    return text.isEmpty() ? defaultValue : ParseLeadingInt(text);
}

int ParseLeadingInt(QStringView text) {
    qsizetype pos = 0;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos].unicode() - u'0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QString GetPrivateProfileString(QStringView section, QStringView key, QStringView defaultValue,
                                qsizetype maxChars, const QString& path) {
    return IniFile::Load(path).GetString(section, key, defaultValue, maxChars);
}

int GetPrivateProfileInt(QStringView section, QStringView key, int defaultValue,
                         const QString& path) {
    return IniFile::Load(path).GetInt(section, key, defaultValue);
}

} // namespace platform
