#include "settlement/import_konten_vorgabe.h"

CImportKonten CImportKontenVorgabe::Aus(const CAmazonEinstellungen& einstellungen,
                                        const QString& erloeskonto) {
    CImportKonten konten;
    konten.m_strErloeskonto = erloeskonto;
    const QString erstattung = einstellungen.m_strErstattungskonto.trimmed();
    konten.m_strErstattungskonto = erstattung.isEmpty() ? erloeskonto : erstattung;
    const QString einbehalt = einstellungen.m_strEinbehaltkonto.trimmed();
    konten.m_strReservekonto =
        einbehalt.isEmpty() ? CAmazonEinstellungen().m_strEinbehaltkonto : einbehalt;
    // An account left empty keeps its default, as the reserve account does.
    const CAmazonEinstellungen standard;
    auto oderStandard = [](const QString& konto, const QString& vorgabe) {
        return konto.trimmed().isEmpty() ? vorgabe : konto.trimmed();
    };
    konten.m_strWerbekostenkonto =
        oderStandard(einstellungen.m_strWerbekostenkonto, standard.m_strWerbekostenkonto);
    konten.m_strErstattungenAmazonKonto = oderStandard(einstellungen.m_strErstattungenAmazonKonto,
                                                       standard.m_strErstattungenAmazonKonto);
    konten.m_strKlaerungskonto =
        oderStandard(einstellungen.m_strKlaerungskonto, standard.m_strKlaerungskonto);
    konten.m_strGebuehrenkontoVorsteuer =
        oderStandard(einstellungen.m_strGegenkontoDeUSt, standard.m_strGegenkontoDeUSt);
    konten.m_ustKonten = CUStKonten::Aus(konten, einstellungen);
    return konten;
}
