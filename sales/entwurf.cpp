#include "sales/entwurf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

constexpr char kFormat[] = "saldino-entwurf";
// Version 2 added Amazon's fee figures to each sale and the settlement an
// imported list came from; a version 1 draft is still read.
constexpr int kVersion = 2;
constexpr char kDateFormat[] = "yyyy-MM-dd";

// Each sale record is written whole. A field added to CVerkaufData changes
// its size: then it must be added below (writer, reader and key list) and
// this size updated, or the draft would silently drop it.
static_assert(sizeof(CVerkaufData) == 7 * sizeof(QString) + 2 * 8,
              "CVerkaufData has changed: keep every field in the draft");

const QStringList kEntwurfKeys = {
    QStringLiteral("format"),          QStringLiteral("version"),
    QStringLiteral("ustId"),           QStringLiteral("ustLuxemburg"),
    QStringLiteral("gegenkonto"),      QStringLiteral("powerseller"),
    QStringLiteral("festeGebuehr"),    QStringLiteral("ueberwiesen"),
    QStringLiteral("verkaeufe"),       QStringLiteral("buchungsdatum"),
    QStringLiteral("belegkreis"),      QStringLiteral("hauptbuchungstext"),
    QStringLiteral("geldkonto"),
};

const QStringList kEntwurfKeysV2 = kEntwurfKeys + QStringList{QStringLiteral("abrechnungsId")};

const QStringList kVerkaufKeys = {
    QStringLiteral("abschlussgebuehr"), QStringLiteral("versandkosten"),
    QStringLiteral("verkaufspreis"),    QStringLiteral("ohneAbschlussgebuehr"),
    QStringLiteral("provision"),        QStringLiteral("konto"),
    QStringLiteral("buchungstext"),     QStringLiteral("verkaufNr"),
};

const QStringList kVerkaufKeysV2 =
    kVerkaufKeys + QStringList{QStringLiteral("gebuehrenAusAbrechnung"), QStringLiteral("gebuehrenAbrechnung")};

QJsonObject VerkaufToJson(const CVerkaufData& verkauf) {
    QJsonObject o;
    o.insert(QStringLiteral("abschlussgebuehr"), verkauf.m_strAbschlussgebuehr);
    o.insert(QStringLiteral("versandkosten"), verkauf.m_strVersandkosten);
    o.insert(QStringLiteral("verkaufspreis"), verkauf.m_strVerkaufspreis);
    o.insert(QStringLiteral("ohneAbschlussgebuehr"), verkauf.m_bOhneAbschlussgebuehr);
    o.insert(QStringLiteral("provision"), verkauf.m_strProvision);
    o.insert(QStringLiteral("konto"), verkauf.m_strKonto);
    o.insert(QStringLiteral("buchungstext"), verkauf.m_strBuchungstext);
    o.insert(QStringLiteral("verkaufNr"), verkauf.m_nVerkaufNr);
    o.insert(QStringLiteral("gebuehrenAusAbrechnung"), verkauf.m_bGebuehrenAusAbrechnung);
    o.insert(QStringLiteral("gebuehrenAbrechnung"), verkauf.m_strGebuehrenAbrechnung);
    return o;
}

// Exactly these keys, no more and no fewer: a key this version does not know
// may hold something the user typed, and dropping it would lose it.
bool HasExactlyKeys(const QJsonObject& object, const QStringList& keys) {
    if (object.size() != keys.size())
        return false;
    for (const QString& key : keys) {
        if (!object.contains(key))
            return false;
    }
    return true;
}

bool ReadText(const QJsonObject& object, const char* key, QString& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool ReadFlag(const QJsonObject& object, const char* key, bool& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

// A whole number in [low, high]; JSON numbers are doubles, so 1.5 or 1e300 are no int.
bool ReadInt(const QJsonObject& object, const char* key, int low, int high, int& out) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return false;
    out = static_cast<int>(number);
    return true;
}

std::optional<CVerkaufData> VerkaufFromJson(const QJsonValue& value, int version) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (!HasExactlyKeys(o, version >= 2 ? kVerkaufKeysV2 : kVerkaufKeys))
        return std::nullopt;
    CVerkaufData verkauf;
    if (!ReadText(o, "abschlussgebuehr", verkauf.m_strAbschlussgebuehr) ||
        !ReadText(o, "versandkosten", verkauf.m_strVersandkosten) ||
        !ReadText(o, "verkaufspreis", verkauf.m_strVerkaufspreis) ||
        !ReadInt(o, "ohneAbschlussgebuehr", std::numeric_limits<int>::min(),
                 std::numeric_limits<int>::max(), verkauf.m_bOhneAbschlussgebuehr) ||
        !ReadText(o, "provision", verkauf.m_strProvision) ||
        !ReadText(o, "konto", verkauf.m_strKonto) ||
        !ReadText(o, "buchungstext", verkauf.m_strBuchungstext) ||
        !ReadInt(o, "verkaufNr", 1, std::numeric_limits<int>::max(), verkauf.m_nVerkaufNr))
        return std::nullopt;
    if (version >= 2 && (!ReadFlag(o, "gebuehrenAusAbrechnung", verkauf.m_bGebuehrenAusAbrechnung) ||
                         !ReadText(o, "gebuehrenAbrechnung", verkauf.m_strGebuehrenAbrechnung)))
        return std::nullopt;
    return verkauf;
}

} // namespace

QByteArray WriteEntwurf(const CEntwurf& entwurf) {
    QJsonArray verkaeufe;
    for (const CVerkaufData& verkauf : entwurf.m_arrVerkaeufe)
        verkaeufe.append(VerkaufToJson(verkauf));
    QJsonObject o;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    o.insert(QStringLiteral("version"), kVersion);
    o.insert(QStringLiteral("ustId"), entwurf.m_bUStId);
    o.insert(QStringLiteral("ustLuxemburg"), entwurf.m_strUStLuxemburg);
    o.insert(QStringLiteral("gegenkonto"), entwurf.m_strGegenkonto);
    o.insert(QStringLiteral("powerseller"), entwurf.m_bPowerseller);
    o.insert(QStringLiteral("festeGebuehr"), entwurf.m_strFesteGebuehr);
    o.insert(QStringLiteral("ueberwiesen"), entwurf.m_strUeberwiesen);
    o.insert(QStringLiteral("verkaeufe"), verkaeufe);
    o.insert(QStringLiteral("buchungsdatum"),
             entwurf.m_dateBuchungsdatum.toString(QLatin1String(kDateFormat)));
    o.insert(QStringLiteral("belegkreis"), entwurf.m_strBelegkreis);
    o.insert(QStringLiteral("hauptbuchungstext"), entwurf.m_strHauptbuchungstext);
    o.insert(QStringLiteral("geldkonto"), entwurf.m_strGeldkonto);
    o.insert(QStringLiteral("abrechnungsId"), entwurf.m_strAbrechnungsId);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<CEntwurf> ReadEntwurf(const QByteArray& bytes) {
    if (bytes.size() > kMaxEntwurfBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    QString format;
    int version = 0;
    if (!ReadText(o, "format", format) || format != QLatin1String(kFormat) ||
        !ReadInt(o, "version", 1, kVersion, version))
        return std::nullopt;
    if (!HasExactlyKeys(o, version >= 2 ? kEntwurfKeysV2 : kEntwurfKeys))
        return std::nullopt;

    CEntwurf entwurf;
    QString datum;
    if (!ReadFlag(o, "ustId", entwurf.m_bUStId) ||
        !ReadText(o, "ustLuxemburg", entwurf.m_strUStLuxemburg) ||
        !ReadText(o, "gegenkonto", entwurf.m_strGegenkonto) ||
        !ReadFlag(o, "powerseller", entwurf.m_bPowerseller) ||
        !ReadText(o, "festeGebuehr", entwurf.m_strFesteGebuehr) ||
        !ReadText(o, "ueberwiesen", entwurf.m_strUeberwiesen) ||
        !ReadText(o, "buchungsdatum", datum) || !ReadText(o, "belegkreis", entwurf.m_strBelegkreis) ||
        !ReadText(o, "hauptbuchungstext", entwurf.m_strHauptbuchungstext) ||
        !ReadText(o, "geldkonto", entwurf.m_strGeldkonto))
        return std::nullopt;
    if (version >= 2 && !ReadText(o, "abrechnungsId", entwurf.m_strAbrechnungsId))
        return std::nullopt;
    entwurf.m_dateBuchungsdatum = QDate::fromString(datum, QLatin1String(kDateFormat));
    if (!entwurf.m_dateBuchungsdatum.isValid())
        return std::nullopt;
    const QJsonValue verkaeufe = o.value(QStringLiteral("verkaeufe"));
    if (!verkaeufe.isArray())
        return std::nullopt;
    for (const QJsonValue& value : verkaeufe.toArray()) {
        std::optional<CVerkaufData> verkauf = VerkaufFromJson(value, version);
        if (!verkauf)
            return std::nullopt;
        entwurf.m_arrVerkaeufe.append(*verkauf);
    }
    return entwurf;
}
