#include "sales/entwurf.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <variant>

namespace {

constexpr char kFormat[] = "saldino-entwurf";
// Version 2 added Amazon's fee figures to each sale and the settlement an
// imported list came from, version 3 the unconfirmed posting, the month of
// an imported sale's rows and its VAT treatment, version 4 the origin
// country of an OSS sale, version 5 the buyer VAT id of an intra-EU
// delivery, version 6 a settlement in another currency (the credited euros,
// currency, rates and original sales); older drafts are still read.
constexpr int kVersion = 6;
constexpr char kDateFormat[] = "yyyy-MM-dd";

// --- The fields of the file ----------------------------------------------------
//
// Each member of a record is named once, with its JSON key and the version
// that brought it; writing, reading and the check for unknown keys all go
// over these tables, so a key cannot be written but not read.

// A whole number kept as a JSON number; JSON numbers are doubles, so 1.5 or
// 1e300 are no int and are refused.
template <class Owner> struct Ganzzahl {
    int Owner::*member;
    int kleinster;
    int groesster;
};

// The booking date, as yyyy-MM-dd text.
struct Datum {
    QDate CEntwurf::*member;
};

// The sale records, as a list of objects with the fields of kVerkaufFelder.
struct Verkaeufe {
    QList<CVerkaufData> CEntwurf::*member;
};

template <class Owner, class... Besondere> struct Feld {
    const char* schluessel;
    std::variant<QString Owner::*, bool Owner::*, Ganzzahl<Owner>, Besondere...> member;
    int seitVersion = 1;
};

using VerkaufFeld = Feld<CVerkaufData>;
using EntwurfFeld = Feld<CEntwurf, Datum, Verkaeufe>;

constexpr int kAlle = std::numeric_limits<int>::max();

const std::array kVerkaufFelder = {
    VerkaufFeld{"abschlussgebuehr", &CVerkaufData::m_strAbschlussgebuehr},
    VerkaufFeld{"versandkosten", &CVerkaufData::m_strVersandkosten},
    VerkaufFeld{"verkaufspreis", &CVerkaufData::m_strVerkaufspreis},
    VerkaufFeld{"ohneAbschlussgebuehr",
                Ganzzahl<CVerkaufData>{&CVerkaufData::m_bOhneAbschlussgebuehr,
                                       std::numeric_limits<int>::min(), kAlle}},
    VerkaufFeld{"provision", &CVerkaufData::m_strProvision},
    VerkaufFeld{"konto", &CVerkaufData::m_strKonto},
    VerkaufFeld{"buchungstext", &CVerkaufData::m_strBuchungstext},
    VerkaufFeld{"verkaufNr", Ganzzahl<CVerkaufData>{&CVerkaufData::m_nVerkaufNr, 1, kAlle}},
    VerkaufFeld{"gebuehrenAusAbrechnung", &CVerkaufData::m_bGebuehrenAusAbrechnung, 2},
    VerkaufFeld{"gebuehrenAbrechnung", &CVerkaufData::m_strGebuehrenAbrechnung, 2},
    VerkaufFeld{"monat", &CVerkaufData::m_strMonat, 3},
    VerkaufFeld{
        "ustArt",
        Ganzzahl<CVerkaufData>{&CVerkaufData::m_nUStArt, 0, static_cast<int>(CUStArt::Letzte)}, 3},
    VerkaufFeld{"ustLand", &CVerkaufData::m_strUStLand, 3},
    VerkaufFeld{"ustSatz", Ganzzahl<CVerkaufData>{&CVerkaufData::m_nUStSatz, 0, 10000}, 3},
    VerkaufFeld{"ustUrsprung", &CVerkaufData::m_strUStUrsprung, 4},
    VerkaufFeld{"ustIdKaeufer", &CVerkaufData::m_strUStIdKaeufer, 5},
};

const std::array kEntwurfFelder = {
    EntwurfFeld{"ustId", &CEntwurf::m_bUStId},
    EntwurfFeld{"ustLuxemburg", &CEntwurf::m_strUStLuxemburg},
    EntwurfFeld{"gegenkonto", &CEntwurf::m_strGegenkonto},
    EntwurfFeld{"powerseller", &CEntwurf::m_bPowerseller},
    EntwurfFeld{"festeGebuehr", &CEntwurf::m_strFesteGebuehr},
    EntwurfFeld{"ueberwiesen", &CEntwurf::m_strUeberwiesen},
    EntwurfFeld{"verkaeufe", Verkaeufe{&CEntwurf::m_arrVerkaeufe}},
    EntwurfFeld{"buchungsdatum", Datum{&CEntwurf::m_dateBuchungsdatum}},
    EntwurfFeld{"belegkreis", &CEntwurf::m_strBelegkreis},
    EntwurfFeld{"hauptbuchungstext", &CEntwurf::m_strHauptbuchungstext},
    EntwurfFeld{"geldkonto", &CEntwurf::m_strGeldkonto},
    EntwurfFeld{"abrechnungsId", &CEntwurf::m_strAbrechnungsId, 2},
    EntwurfFeld{"buchungUngewiss", &CEntwurf::m_bBuchungUngewiss, 3},
    EntwurfFeld{"gutgeschrieben", &CEntwurf::m_strGutgeschrieben, 6},
    EntwurfFeld{"waehrung", &CEntwurf::m_strWaehrung, 6},
    EntwurfFeld{"kurse", &CEntwurf::m_strKurse, 6},
    EntwurfFeld{"verkaeufeUmgerechnet", Verkaeufe{&CEntwurf::m_arrVerkaeufeUmgerechnet}, 6},
    EntwurfFeld{"verkaeufeOriginal", Verkaeufe{&CEntwurf::m_arrVerkaeufeOriginal}, 6},
};

// A member added to CVerkaufData or CEntwurf must get its row in the table
// above, or the draft would silently lose it. These bindings name every
// member; they stop compiling when one is added or removed, on every
// compiler, and the counts then say how many rows the tables must have.
[[maybe_unused]] void JedesVerkaufsfeldHatSeineZeile(const CVerkaufData& v) {
    [[maybe_unused]] const auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p] = v;
    static_assert(std::tuple_size_v<decltype(kVerkaufFelder)> == 16);
}
[[maybe_unused]] void JedesEntwurfsfeldHatSeineZeile(const CEntwurf& e) {
    [[maybe_unused]] const auto& [a, b, c, d, f, g, h, i, j, k, l, m, n, o, p, q, r, t] = e;
    static_assert(std::tuple_size_v<decltype(kEntwurfFelder)> == 18);
}

template <class... Fn> struct Ueberladen : Fn... { using Fn::operator()...; };
// Spelled out for compilers without deduction for aggregates (clang 14, the fuzz build).
template <class... Fn> Ueberladen(Fn...) -> Ueberladen<Fn...>;

// --- Reading -------------------------------------------------------------------------

bool ReadText(const QJsonValue& value, QString& out) {
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool ReadFlag(const QJsonValue& value, bool& out) {
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool ReadInt(const QJsonValue& value, int low, int high, int& out) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high)
        return false;
    out = static_cast<int>(number);
    return true;
}

bool ReadDate(const QJsonValue& value, QDate& out) {
    QString text;
    if (!ReadText(value, text))
        return false;
    out = QDate::fromString(text, QLatin1String(kDateFormat));
    return out.isValid();
}

// Exactly the keys of the fields that the version knows, no more and no
// fewer: a key this version does not know may hold something the user typed,
// and dropping it would lose it.
template <class Felder>
bool HasExactlyKeys(const QJsonObject& object, const Felder& felder, int version, int weitere = 0) {
    qsizetype expected = weitere;
    for (const auto& feld : felder) {
        if (feld.seitVersion > version)
            continue;
        if (!object.contains(QLatin1String(feld.schluessel)))
            return false;
        ++expected;
    }
    return object.size() == expected;
}

std::optional<CVerkaufData> VerkaufAusJson(const QJsonValue& value, int version);

bool LeseVerkaeufe(const QJsonValue& value, int version, QList<CVerkaufData>& out) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<CVerkaufData> verkauf = VerkaufAusJson(element, version);
        if (!verkauf)
            return false;
        out.append(std::move(*verkauf));
    }
    return true;
}

template <class Owner, class Felder>
bool ReadFields(const QJsonObject& object, const Felder& felder, int version, Owner& owner) {
    for (const auto& feld : felder) {
        if (feld.seitVersion > version)
            continue;
        const QJsonValue value = object.value(QLatin1String(feld.schluessel));
        const bool read = std::visit(
            Ueberladen{
                [&](QString Owner::*member) { return ReadText(value, owner.*member); },
                [&](bool Owner::*member) { return ReadFlag(value, owner.*member); },
                [&](const Ganzzahl<Owner>& zahl) {
                    return ReadInt(value, zahl.kleinster, zahl.groesster, owner.*zahl.member);
                },
                [&](const auto& besonderes) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(besonderes)>, Datum>)
                        return ReadDate(value, owner.*besonderes.member);
                    else
                        return LeseVerkaeufe(value, version, owner.*besonderes.member);
                },
            },
            feld.member);
        if (!read)
            return false;
    }
    return true;
}

std::optional<CVerkaufData> VerkaufAusJson(const QJsonValue& value, int version) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    CVerkaufData verkauf;
    if (!HasExactlyKeys(o, kVerkaufFelder, version) ||
        !ReadFields(o, kVerkaufFelder, version, verkauf))
        return std::nullopt;
    return verkauf;
}

// --- Writing -------------------------------------------------------------------------

template <class Owner, class Felder>
void WriteFields(QJsonObject& object, const Felder& felder, const Owner& owner);

QJsonArray VerkaeufeAlsJson(const QList<CVerkaufData>& verkaeufe) {
    QJsonArray array;
    for (const CVerkaufData& verkauf : verkaeufe) {
        QJsonObject o;
        WriteFields(o, kVerkaufFelder, verkauf);
        array.append(o);
    }
    return array;
}

template <class Owner, class Felder>
void WriteFields(QJsonObject& object, const Felder& felder, const Owner& owner) {
    for (const auto& feld : felder) {
        const QJsonValue value = std::visit(
            Ueberladen{
                [&](QString Owner::*member) { return QJsonValue(owner.*member); },
                [&](bool Owner::*member) { return QJsonValue(owner.*member); },
                [&](const Ganzzahl<Owner>& zahl) { return QJsonValue(owner.*zahl.member); },
                [&](const auto& besonderes) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(besonderes)>, Datum>)
                        return QJsonValue(
                            (owner.*besonderes.member).toString(QLatin1String(kDateFormat)));
                    else
                        return QJsonValue(VerkaeufeAlsJson(owner.*besonderes.member));
                },
            },
            feld.member);
        object.insert(QLatin1String(feld.schluessel), value);
    }
}

} // namespace

std::optional<QByteArray> EntwurfSchreiben(const CEntwurf& entwurf) {
    QJsonObject o;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    o.insert(QStringLiteral("version"), kVersion);
    WriteFields(o, kEntwurfFelder, entwurf);
    QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    if (bytes.size() > kMaxEntwurfBytes)
        return std::nullopt;
    return bytes;
}

std::optional<CEntwurf> EntwurfLesen(const QByteArray& bytes) {
    if (bytes.size() > kMaxEntwurfBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    QString format;
    int version = 0;
    if (!ReadText(o.value(QLatin1String("format")), format) || format != QLatin1String(kFormat) ||
        !ReadInt(o.value(QLatin1String("version")), 1, kVersion, version))
        return std::nullopt;
    // "format" and "version" besides the fields.
    CEntwurf entwurf;
    if (!HasExactlyKeys(o, kEntwurfFelder, version, 2) ||
        !ReadFields(o, kEntwurfFelder, version, entwurf))
        return std::nullopt;
    return entwurf;
}
