#include "books_ini.h"

#include <QFile>

namespace fibulon {
namespace {

QString Unquote(QString value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

bool BooksIni::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Die Buchhaltungsdatei '%1' kann nicht gelesen werden.").arg(path);
        return false;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_sections.clear();
    m_sections.append({QString(), Entries()});
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        const QString line = raw.trimmed().toString();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            m_sections.append({line.mid(1, line.size() - 2).trimmed(), Entries()});
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        m_sections.last().second.append(
            {line.left(equals).trimmed(), Unquote(line.mid(equals + 1).trimmed())});
    }
    return true;
}

BooksIni::Entries BooksIni::Section(const QString& name) const {
    for (const auto& [sectionName, entries] : m_sections) {
        if (sectionName.compare(name, Qt::CaseInsensitive) == 0)
            return entries;
    }
    return {};
}

QString BooksIni::Value(const QString& section, const QString& key, const QString& def) const {
    for (const auto& [entryKey, value] : Section(section)) {
        if (entryKey.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return def;
}

} // namespace fibulon
