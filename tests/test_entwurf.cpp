// The draft file of unposted work: what is written comes back whole, and the
// reader refuses everything it does not know instead of guessing.
#include "sales/entwurf.h"
#include "support/case_name.h"
#include "support/verkauf_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

CVerkaufData Verkauf(const char* text, int nr) {
    CVerkaufData v = TypedSale("20,00", "8400", text, nr, "3,00", "15,00", "1,35");
    v.m_bOhneAbschlussgebuehr = 1;
    return v;
}

CEntwurf Example() {
    CEntwurf e;
    e.m_bUStId = true;
    e.m_strUStLuxemburg = QStringLiteral("0,00");
    e.m_strGegenkonto = QStringLiteral("3125");
    e.m_bPowerseller = true;
    e.m_strFesteGebuehr = QStringLiteral("0,00");
    e.m_strUeberwiesen = QStringLiteral("27,9");
    e.m_arrVerkaeufe = {Verkauf("Bestellung 1", 1),
                        Verkauf("Bücher; \"Zitat\"\nzweite Zeile \u20ac", 2), Verkauf("", 3)};
    e.m_arrVerkaeufe[1].m_strVerkaufspreis = QStringLiteral("12.50 eingefügt");
    e.m_arrVerkaeufe[2].m_bOhneAbschlussgebuehr = -7;
    e.m_dateBuchungsdatum = QDate(2010, 3, 15);
    e.m_strBelegkreis = QStringLiteral(" ");
    e.m_strHauptbuchungstext = QStringLiteral("Amazon Auszahlung");
    e.m_strGeldkonto = QStringLiteral("1200");
    // An imported sale keeps Amazon's figure, and the list its settlement.
    e.m_arrVerkaeufe[0].m_bGebuehrenAusAbrechnung = true;
    e.m_arrVerkaeufe[0].m_strGebuehrenAbrechnung = QStringLiteral("3,79");
    e.m_arrVerkaeufe[0].m_strMonat = QStringLiteral("2010-02");
    e.m_arrVerkaeufe[0].SetzeUStAngabe({CUStArt::OSS, QStringLiteral("FR"), 550});
    e.m_arrVerkaeufe[0].m_strUStUrsprung = QStringLiteral("PL");
    e.m_arrVerkaeufe[2].SetzeUStAngabe({CUStArt::AuslandLokal, QStringLiteral("PL"), 2300});
    e.m_arrVerkaeufe[1].SetzeUStAngabe({CUStArt::IGLieferung, QStringLiteral("FR"), 0});
    e.m_arrVerkaeufe[1].m_strUStIdKaeufer = QStringLiteral("FR40303265045");
    e.m_strAbrechnungsId = QStringLiteral("11223344556");
    e.m_bBuchungUngewiss = true;
    e.m_strGutgeschrieben = QStringLiteral("1.300,00");
    e.m_strWaehrung = QStringLiteral("GBP");
    e.m_strKurse = QStringLiteral("2010-02=0,8500");
    e.m_arrVerkaeufeUmgerechnet = {e.m_arrVerkaeufe[0]};
    e.m_arrVerkaeufeOriginal = {e.m_arrVerkaeufe[0]};
    e.m_arrVerkaeufeOriginal[0].m_strGebuehrenAbrechnung = QStringLiteral("3,22");
    return e;
}

TEST(Entwurf, EveryFieldComesBackAsItWas) {
    const CEntwurf e = Example();
    const std::optional<CEntwurf> back = EntwurfLesen(*EntwurfSchreiben(e));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == e);
    EXPECT_EQ(back->m_arrVerkaeufe[1].m_strBuchungstext, e.m_arrVerkaeufe[1].m_strBuchungstext);

    CEntwurf empty;
    empty.m_dateBuchungsdatum = QDate(2026, 1, 1);
    ASSERT_TRUE(EntwurfLesen(*EntwurfSchreiben(empty)).has_value());
    EXPECT_TRUE(*EntwurfLesen(*EntwurfSchreiben(empty)) == empty);
}

// A draft of the first version (before imported fees) still comes back:
// its sales are typed sales and its list came from no settlement.
TEST(Entwurf, FirstVersionIsStillRead) {
    CEntwurf e = Example();
    e.m_arrVerkaeufe[0].m_bGebuehrenAusAbrechnung = false;
    e.m_arrVerkaeufe[0].m_strGebuehrenAbrechnung.clear();
    e.m_arrVerkaeufe[0].m_strMonat.clear();
    e.m_arrVerkaeufe[0].SetzeUStAngabe({});
    e.m_arrVerkaeufe[0].m_strUStUrsprung.clear();
    e.m_arrVerkaeufe[2].SetzeUStAngabe({});
    e.m_arrVerkaeufe[1].SetzeUStAngabe({});
    e.m_arrVerkaeufe[1].m_strUStIdKaeufer.clear();
    e.m_strAbrechnungsId.clear();
    e.m_bBuchungUngewiss = false;
    e.m_strGutgeschrieben.clear();
    e.m_strWaehrung.clear();
    e.m_strKurse.clear();
    e.m_arrVerkaeufeUmgerechnet.clear();
    e.m_arrVerkaeufeOriginal.clear();
    QJsonObject o = QJsonDocument::fromJson(*EntwurfSchreiben(e)).object();
    o.insert(QStringLiteral("version"), 1);
    for (const char* neu :
         {"gutgeschrieben", "waehrung", "kurse", "verkaeufeUmgerechnet", "verkaeufeOriginal"})
        o.remove(QLatin1String(neu));
    o.remove(QStringLiteral("abrechnungsId"));
    o.remove(QStringLiteral("buchungUngewiss"));
    QJsonArray verkaeufe;
    for (const QJsonValue& v : o.value(QStringLiteral("verkaeufe")).toArray()) {
        QJsonObject sale = v.toObject();
        sale.remove(QStringLiteral("gebuehrenAusAbrechnung"));
        sale.remove(QStringLiteral("gebuehrenAbrechnung"));
        for (const char* neu :
             {"monat", "ustArt", "ustLand", "ustSatz", "ustUrsprung", "ustIdKaeufer"})
            sale.remove(QLatin1String(neu));
        verkaeufe.append(sale);
    }
    o.insert(QStringLiteral("verkaeufe"), verkaeufe);
    const std::optional<CEntwurf> back = EntwurfLesen(QJsonDocument(o).toJson());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == e);
}

// One change to a written draft each; every one makes it unreadable.
struct DamageCase {
    const char* name;
    std::function<void(QJsonObject&)> change;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class EntwurfDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(EntwurfDamage, IsRefused) {
    QJsonObject o = QJsonDocument::fromJson(*EntwurfSchreiben(Example())).object();
    GetParam().change(o);
    EXPECT_FALSE(EntwurfLesen(QJsonDocument(o).toJson()).has_value());
}

QJsonObject FirstSale(const QJsonObject& o) {
    return o.value(QStringLiteral("verkaeufe")).toArray().at(0).toObject();
}

void SetFirstSale(QJsonObject& o, const QJsonObject& sale) {
    QJsonArray sales = o.value(QStringLiteral("verkaeufe")).toArray();
    sales.replace(0, sale);
    o.insert(QStringLiteral("verkaeufe"), sales);
}

std::function<void(QJsonObject&)> InFirstSale(std::function<void(QJsonObject&)> change) {
    return [change](QJsonObject& o) {
        QJsonObject sale = FirstSale(o);
        change(sale);
        SetFirstSale(o, sale);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntwurfDamage,
    ::testing::Values(
        DamageCase{"other format",
                   [](QJsonObject& o) { o.insert("format", "saldino-einstellungen"); }},
        DamageCase{"newer version", [](QJsonObject& o) { o.insert("version", 7); }},
        DamageCase{"version as text", [](QJsonObject& o) { o.insert("version", "1"); }},
        DamageCase{"unknown key", [](QJsonObject& o) { o.insert("bankkurs", "1,17"); }},
        DamageCase{"missing key", [](QJsonObject& o) { o.remove("geldkonto"); }},
        DamageCase{"payout as number", [](QJsonObject& o) { o.insert("ueberwiesen", 27.9); }},
        DamageCase{"flag as number", [](QJsonObject& o) { o.insert("ustId", 1); }},
        DamageCase{"invalid date", [](QJsonObject& o) { o.insert("buchungsdatum", "2010-02-30"); }},
        DamageCase{"German date", [](QJsonObject& o) { o.insert("buchungsdatum", "15.03.2010"); }},
        DamageCase{"sales no list", [](QJsonObject& o) { o.insert("verkaeufe", QJsonObject()); }},
        DamageCase{"sale no object",
                   [](QJsonObject& o) {
                       QJsonArray sales = o.value("verkaeufe").toArray();
                       sales.append(7);
                       o.insert("verkaeufe", sales);
                   }},
        DamageCase{"sale unknown key",
                   InFirstSale([](QJsonObject& s) { s.insert("gebuehren", "1,00"); })},
        DamageCase{"sale missing key", InFirstSale([](QJsonObject& s) { s.remove("konto"); })},
        DamageCase{"sale number zero",
                   InFirstSale([](QJsonObject& s) { s.insert("verkaufNr", 0); })},
        DamageCase{"sale number fraction",
                   InFirstSale([](QJsonObject& s) { s.insert("verkaufNr", 1.5); })},
        DamageCase{"sale number too big",
                   InFirstSale([](QJsonObject& s) { s.insert("verkaufNr", 3e9); })},
        DamageCase{"flag too big",
                   InFirstSale([](QJsonObject& s) { s.insert("ohneAbschlussgebuehr", 1e10); })},
        DamageCase{"unknown VAT treatment",
                   InFirstSale([](QJsonObject& s) { s.insert("ustArt", 9); })},
        DamageCase{"amount as number",
                   InFirstSale([](QJsonObject& s) { s.insert("verkaufspreis", 20); })}),
    CaseNameFromText());

// An imported settlement of 100,000 items is kept whole: the file stays
// within what the reader takes, and every record comes back.
TEST(Entwurf, HundredThousandItemsComeBack) {
    CEntwurf e = Example();
    e.m_arrVerkaeufe.clear();
    for (int i = 0; i < 100000; ++i) {
        CVerkaufData v = Verkauf("", i / 3 + 1);
        v.m_strBuchungstext =
            QStringLiteral("Bestellung 302-%1-0000001").arg(i / 3, 7, 10, QLatin1Char('0'));
        v.m_bGebuehrenAusAbrechnung = true;
        v.m_strGebuehrenAbrechnung = QStringLiteral("3,79");
        e.m_arrVerkaeufe.append(v);
    }
    const std::optional<QByteArray> bytes = EntwurfSchreiben(e);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_LE(bytes->size(), kMaxEntwurfBytes);
    const std::optional<CEntwurf> back = EntwurfLesen(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == e);
}

TEST(Entwurf, TextThatIsNoDraftIsRefused) {
    const QByteArray written = *EntwurfSchreiben(Example());
    for (const QByteArray& bytes : {QByteArray(), QByteArray("{}"), QByteArray("[]"),
                                    QByteArray("null"), written.left(written.size() / 2),
                                    written + "x", QByteArray("[Amazon® Marketplace® Saldino]\n")})
        EXPECT_FALSE(EntwurfLesen(bytes).has_value()) << bytes.left(40).toStdString();
    QByteArray huge = written;
    huge.insert(huge.lastIndexOf('}'), QByteArray(kMaxEntwurfBytes, ' '));
    EXPECT_FALSE(EntwurfLesen(huge).has_value());
}

} // namespace
