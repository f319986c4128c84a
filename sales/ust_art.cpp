#include "sales/ust_art.h"

QString UStSatzText(int satzHundertstel) {
    const bool negative = satzHundertstel < 0;
    const int value = negative ? -satzHundertstel : satzHundertstel;
    QString text = QString::number(value / 100);
    const int fraction = value % 100;
    if (fraction != 0) {
        text += u',';
        text += QChar(u'0' + fraction / 10);
        if (fraction % 10 != 0)
            text += QChar(u'0' + fraction % 10);
    }
    return negative ? u'-' + text : text;
}

QString CUStAngabe::Kurztext() const {
    const QString landUndSatz =
        m_strLand.isEmpty() ? QString() : m_strLand + u' ' + UStSatzText(m_nSatz);
    switch (m_art) {
    case CUStArt::Keine:
        return QString();
    case CUStArt::Inland19:
    case CUStArt::Inland7:
        return landUndSatz;
    case CUStArt::OSS:
        return landUndSatz + QStringLiteral(" OSS");
    case CUStArt::IGLieferung:
        return m_strLand.isEmpty() ? QStringLiteral("IG") : m_strLand + QStringLiteral(" IG");
    case CUStArt::Ausfuhr:
        return QStringLiteral("Ausfuhr");
    case CUStArt::DurchAmazon:
        return m_strLand.isEmpty() || m_nSatz <= 0 ? QStringLiteral("Amazon")
                                                   : landUndSatz + QStringLiteral(" Amazon");
    case CUStArt::AuslandLokal:
        return landUndSatz + QStringLiteral(" lokal");
    case CUStArt::Unklar:
        break;
    }
    return QStringLiteral("?");
}
