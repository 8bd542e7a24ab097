#include "printing/TextModels.h"

#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/db/Dataset.h"
#include "platform/io/FixedWidth.h"

#include <QDate>

#include <cmath>

namespace printing {

namespace testo {

QString Sinistra(const QString &value, int width)
{
    return value.leftJustified(width, QLatin1Char(' '));
}

QString Destra(const QString &value, int width)
{
    return value.rightJustified(width, QLatin1Char(' '));
}

QString Primi(const QString &value, int count)
{
    return value.left(count);
}

QString Importo(double value)
{
    return FormatFloat(QStringLiteral("###,###,##0.00"), value);
}

QString Sconti(const QList<double> &sconti, const QString &segno)
{
    QStringList parti;
    for (double sconto : sconti)
        if (sconto > 0) parti << FormatFloat(QStringLiteral("##0"), sconto) + segno;
    return parti.join(QLatin1Char('+'));
}

} // namespace testo

namespace {

using namespace testo;

const QString ESC = QStringLiteral("\x1B");
const QString SI = QStringLiteral("\x0F");
const QString SO = QStringLiteral("\x0E");
const QString DC2 = QStringLiteral("\x12");
const QString GS = QStringLiteral("\x1D");

QString Blanks(int count)
{
    return QString(qMax(count, 0), QLatin1Char(' '));
}

// The display text of a buffer value: dates as dd/MM/yyyy, numbers in the general format.
QString Testo(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return FormatDate(value.toDate());
    case QMetaType::QDateTime:
        return FormatDate(value.toDateTime().date());
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatFloat(QString(), value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString Campo(const QVariantHash &row, const char *name)
{
    return Testo(row.value(QString::fromLatin1(name)));
}

double Numero(const QVariantHash &row, const char *name)
{
    return row.value(QString::fromLatin1(name)).toDouble();
}

// The lines of one print job as the raw printer receives them: LF CR after each line, the page
// counters of the form.
class Foglio {
public:
    void Riga(const QString &text = {})
    {
        m_bytes += io::ToWindows1252(text);
        m_bytes.append("\x0A\x0D", 2);
    }
    void Righe(int count)
    {
        for (int i = 0; i < count; ++i)
            Riga();
    }
    void Codice(const QString &text) { m_bytes += io::ToWindows1252(text); }
    void SaltoPagina() { m_bytes.append('\x0C'); }
    QByteArray Bytes() const { return m_bytes; }

    int numeroPagina = 0;
    int righeCorpo = 0;

private:
    QByteArray m_bytes;
};

// VAT rows that print: taxable not 0 and a VAT code.
QList<QVariantHash> RigheIva(const DocumentoTesto &d)
{
    QList<QVariantHash> righe;
    for (const QVariantHash &row : d.iva) {
        const QVariant codice = row.value(QStringLiteral("Cod_Iva"));
        if (codice.isNull() || !codice.isValid()) continue;
        if (Numero(row, "Imponibile") == 0) continue;
        righe << row;
    }
    return righe;
}

double Quantita(const QVariantHash &riga)
{
    return Numero(riga, "Colli") * Numero(riga, "Confezione");
}

QList<double> ScontiRiga(const QVariantHash &riga, int quanti)
{
    QList<double> sconti;
    for (int i = 1; i <= quanti; ++i)
        sconti << riga.value(QStringLiteral("Sc%1").arg(i)).toDouble();
    return sconti;
}

// ---- Model 2 --------------------------------------------------------------------------------

void Intestazione2(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    const QVariantHash &u = d.ditta;
    ++f.numeroPagina;
    f.Riga(Blanks(72) + "Tel/Fax " + Campo(u, "User_Telefono") + "/" + Campo(u, "User_Fax"));
    f.Riga(Blanks(55) + d.intestatario);
    f.Riga(Blanks(55) + Campo(t, "Aggiuntiva"));
    f.Riga(Blanks(55) + Campo(t, "Indirizzo"));
    f.Riga(Blanks(55) + Campo(t, "Cap") + " " + Campo(t, "Citta") + " " + Campo(t, "Prov"));
    f.Riga();
    f.Riga(Blanks(55) + Campo(t, "DestinazioneMerce"));
    f.Riga(Blanks(55) + Campo(t, "DestinazioneIndirizzo"));
    f.Riga(Blanks(3) + Primi(Campo(u, "User_Name") + Blanks(30), 30) + Blanks(3) +
           Primi("CCIAA " + Campo(u, "User_CCIAA") + Blanks(19), 19) + Campo(t, "DestinazioneCap") + " " +
           Campo(t, "DestinazioneCitta") + " " + Campo(t, "DestinazioneProv"));
    f.Riga(Blanks(3) + Primi(Campo(u, "User_Ind") + "-" + Campo(u, "User_Citta") + Blanks(52), 52) +
           Blanks(18) + "Telefono " + Campo(t, "Telefono"));
    f.Riga(Blanks(3) + Primi("Cod.Fisc " + Campo(u, "User_Trib") + Blanks(25), 26) + " - " +
           Primi("Part.Iva " + Campo(u, "User_Iva") + Blanks(20), 20));
    f.Riga();
    f.Riga(Sinistra(" " + Primi(Campo(t, "IdNome"), 7), 9) + Sinistra(Primi(Campo(t, "PartitaIva"), 16), 30) +
           Sinistra(Campo(t, "Zona"), 4) + Sinistra(Primi(d.nomeAgente, 12), 14) +
           Sinistra(Primi(Campo(t, "Tipo"), 10), 9) +
           Sinistra("  " + Campo(t, "Numero") + Campo(t, "Serie"), 16) + Sinistra(Campo(t, "Data"), 16) +
           QString::number(f.numeroPagina));
    f.Riga(Blanks(9) + Primi(Campo(t, "CodiceFiscale"), 16));
    f.Riga(Blanks(65) + "I conteggi sono espressi in " + d.descrizioneDivisa);
    f.Righe(2);
    f.righeCorpo = 0;
}

void Corpo2(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 30;
    for (const QVariantHash &r : d.righe) {
        if (f.righeCorpo >= limite) {
            f.Righe(8);
            f.Riga(Blanks(88) + "**SEGUE**");
            f.SaltoPagina();
            Intestazione2(f, d);
        }
        ++f.righeCorpo;
        f.Riga(" " + Sinistra(Primi(Campo(r, "Interno"), 12), 12) +
               Sinistra(Primi(Campo(r, "Descrizione"), 40), 40) + Sinistra(Primi(Campo(r, "Um"), 2), 3) +
               Destra(FormatFloat(QStringLiteral("####0"), Numero(r, "Colli")), 5) +
               Destra(FormatFloat(QStringLiteral("####0.00"), Quantita(r)), 8) +
               Destra(FormatFloat(d.formatoPrezzo, Numero(r, "UnitarioIE")), 10) + Blanks(2) +
               Sinistra(Sconti(ScontiRiga(r, 2), QStringLiteral("%")), 7) +
               Destra(Importo(Numero(r, "ImportoIE")), 10) + Blanks(2) + Campo(r, "CIva"));
    }
    f.Riga(Blanks(13) + "* * * * Contributo CONAI assolto * * * *");
    f.Righe(limite - f.righeCorpo);
}

void Totali2(Foglio &f, const DocumentoTesto &d)
{
    const QList<QVariantHash> righe = RigheIva(d);
    for (const QVariantHash &r : righe) {
        QString riga = Destra(Importo(Numero(r, "ImponibileNetto")), 77);
        if (Numero(r, "Iva") != 0)
            riga += Destra(FormatFloat(QStringLiteral("#0"), Numero(r, "Iva")) + "%", 7) +
                    Destra(Importo(Numero(r, "Imposta")), 12);
        else
            riga += Blanks(4) + Campo(r, "Descrizione");
        f.Riga(riga);
    }
    f.Righe(5 - int(righe.size()));
    const QVariantHash &t = d.testata;
    f.Riga(Destra(Importo(Numero(t, "Imponibile")), 66) + Destra(Importo(Numero(t, "Imposta")), 14));
    f.Riga(Destra(Importo(Numero(t, "Totale")), 97));
    f.Riga();
}

void Piede2(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Riga(" " + FormatFloat(QStringLiteral("000"), Numero(t, "Pagamento")) + Blanks(6) +
           d.descrizionePagamento);
    f.Riga();
    f.Riga(" " + Sinistra(Campo(t, "CausaleTrasporto"), 27) + Sinistra(Campo(t, "Aspetto"), 35) +
           Sinistra(Campo(t, "TrasportoMezzo"), 21) +
           Destra(FormatFloat(QStringLiteral("####00"), Numero(t, "Colli")), 8));
    f.Riga();
    QString trasporto =
        " " + Sinistra(Campo(t, "InizioTrasporto"), 13) + Sinistra(Campo(t, "OraTrasporto"), 10);
    if (Numero(t, "Vettore") > 0)
        trasporto += d.nomeVettore + " " + Campo(t, "IndirizzoVettore") + " " + Campo(t, "CittaVettore");
    f.Riga(trasporto);
    f.Riga();
    f.Riga(Campo(t, "Note"));
    f.SaltoPagina();
}

// ---- Model 3 --------------------------------------------------------------------------------

void Intestazione3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    ++f.numeroPagina;
    f.Riga(DC2);
    f.Righe(3);
    f.Riga(Blanks(2) + d.intestatario);
    f.Riga(Blanks(2) + Sinistra(Campo(t, "Aggiuntiva"), 45) + Blanks(4) + Campo(t, "DestinazioneMerce"));
    f.Riga(Blanks(2) + Sinistra(Campo(t, "Indirizzo"), 45) + Blanks(4) + Campo(t, "DestinazioneIndirizzo"));
    f.Riga(Blanks(2) + Sinistra(Campo(t, "Cap") + " " + Campo(t, "Citta") + " " + Campo(t, "Prov"), 45) +
           Blanks(4) + Campo(t, "DestinazioneCap") + " " + Campo(t, "DestinazioneCitta") + " " +
           Campo(t, "DestinazioneProv"));
    f.Riga(Blanks(2) + "Telefono " + Campo(t, "Telefono"));
    f.Riga(Blanks(2) + "Cellulare " + Campo(t, "Cellulare"));
    f.Riga();
    QString scadenze = SI + Blanks(2);
    for (qsizetype i = 0; i < qMin<qsizetype>(4, d.scadenze.size()); ++i) {
        const QVariantHash &s = d.scadenze.at(i);
        scadenze += Sinistra(Campo(s, "Scadenza") + "   " +
                                 FormatFloat(QStringLiteral("###,###,###0.00"), Numero(s, "Importo")) + ";  ",
                             23);
    }
    f.Riga(Sinistra(scadenze, 74) + DC2 + Blanks(26) + Sinistra(Campo(t, "Data"), 12) + Blanks(4) +
           Sinistra(Campo(t, "Numero") + Campo(t, "Serie"), 8) + QString::number(f.numeroPagina));
    f.Riga();
    const QString partitaIva =
        Campo(t, "PartitaIva").isEmpty() ? Campo(t, "CodiceFiscale") : Campo(t, "PartitaIva");
    f.Riga(Sinistra(SI + Blanks(2) + Primi(Campo(t, "IdNome"), 7), 13) + Sinistra(d.nomeAgente, 8) +
           Blanks(24) + DC2 + Blanks(13) + Sinistra(Primi(partitaIva, 16), 16) + Blanks(22) +
           Campo(t, "CausaleTrasporto"));
    f.Riga();
    f.Riga(" " + d.descrizionePagamento);
    f.Riga();
    f.Riga(SI);
    f.righeCorpo = 0;
}

void Corpo3(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 28;
    for (const QVariantHash &r : d.righe) {
        if (f.righeCorpo >= limite) {
            f.Righe(12);
            f.Riga(Blanks(120) + "**SEGUE**");
            f.Righe(25);
            Intestazione3(f, d);
        }
        ++f.righeCorpo;
        const QString codice = d.codiceEan ? Campo(r, "Ean") : Campo(r, "Interno");
        QString riga = " " + Sinistra(Primi(codice, 16), 16) +
                       Sinistra(Primi(Campo(r, "DescrizioneEstesa"), 50), 50) + Blanks(9);
        const double quantita = Quantita(r);
        if (quantita > 0) {
            riga += Sinistra(d.imballi.value(r.value(QStringLiteral("Cod_Imb")).toInt()), 3) +
                    Destra(FormatFloat(QStringLiteral("###00"), Numero(r, "Colli")), 6) +
                    Destra(FormatFloat(QStringLiteral("####0.00"), quantita), 12) + "   " +
                    Primi(Campo(r, "Um"), 2) + Blanks(5) +
                    Destra(FormatFloat(QStringLiteral("###,##0.000"), Numero(r, "UnitarioIE")), 10) +
                    Blanks(5) + Sinistra(Sconti(ScontiRiga(r, 4), QStringLiteral("%")), 16) +
                    Destra(Importo(Numero(r, "ImportoIE")), 15) + Blanks(3) + Campo(r, "CIva");
        }
        f.Riga(riga);
    }
    f.Righe(27 - f.righeCorpo);
    f.Riga(Blanks(18) + "* * * * CONTRIBUTO AMBIENTALE CONAI ASSOLTO * * * *");
    f.Righe(2);
}

void Totali3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Riga(Destra(Importo(Numero(t, "Lordo")), 25) +
           Destra(FormatFloat(QStringLiteral("##0.00"), Numero(t, "Sc2")), 17) +
           Destra(Importo(Numero(t, "ScCassa")), 30) + Destra(Importo(Numero(t, "Spesa1")), 30) +
           Destra(Importo(Numero(t, "Spesa2")), 28) + Destra(Importo(Numero(t, "Spesa3")), 28));
    f.Righe(2);
    const QList<QVariantHash> righe = RigheIva(d);
    for (const QVariantHash &r : righe) {
        QString riga = Destra(Campo(r, "IdIva"), 52) + Destra(Importo(Numero(r, "ImponibileNetto")), 25);
        if (Numero(r, "Iva") != 0)
            riga += Destra(FormatFloat(QStringLiteral("#0"), Numero(r, "Iva")) + "%", 7) +
                    Destra(Importo(Numero(r, "Imposta")), 15);
        else
            riga += Blanks(4) + Campo(r, "Descrizione");
        f.Riga(riga);
    }
    f.Righe(4 - int(righe.size()));
    f.Riga(Destra(FormatFloat(QStringLiteral("####00"), Numero(t, "Colli")), 8) + Blanks(22) +
           Sinistra(Campo(t, "TrasportoMezzo"), 12) + Destra(Importo(Numero(t, "Imponibile")), 35) +
           Destra(Importo(Numero(t, "Imposta")), 22));
    f.Riga();
    const bool vettore = Numero(t, "Vettore") >= 1;
    f.Riga(vettore ? " " + d.nomeVettore : QString());
    f.Riga(vettore ? " " + Campo(t, "IndirizzoVettore") : QString());
    f.Riga(Sinistra(vettore ? " " + Campo(t, "CittaVettore") : QStringLiteral(" "), 50) +
           Sinistra(Campo(t, "InizioTrasporto"), 16) + Sinistra(Campo(t, "OraTrasporto"), 13) + DC2 +
           Destra(Importo(Numero(t, "Totale")), 35));
    f.Riga();
    f.Riga(" " + Campo(t, "Note"));
}

void Piede3(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    f.Righe(6);
    f.Riga(Sinistra(SI + " " + Primi(Campo(t, "IdNome"), 7) + DC2, 13) +
           Sinistra(Primi(d.intestatario, 35), 35) + Blanks(3) + Sinistra(Campo(t, "Data"), 12) + Blanks(4) +
           Sinistra(Campo(t, "Numero") + Campo(t, "Serie"), 8) + Destra(Importo(Numero(t, "Totale")), 20));
    f.Riga(Blanks(8) + Campo(t, "Aggiuntiva"));
    f.Riga(Blanks(8) + Campo(t, "Indirizzo"));
    f.Riga(Blanks(8) + Campo(t, "Cap") + " " + Campo(t, "Citta") + " " + Campo(t, "Prov"));
    f.Riga(Sinistra(SI + " " + Primi(d.nomeAgente, 7) + DC2, 11) + "Telefono " + Campo(t, "Telefono"));
    f.Righe(11);
}

// ---- Model 4 --------------------------------------------------------------------------------

void Intestazione4(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    ++f.numeroPagina;
    f.Righe(8);
    f.Riga(Sinistra(Blanks(17) + Campo(t, "IdNome"), 30) + Blanks(10) + Sinistra(d.intestatario, 40) +
           Blanks(15) + Sinistra(Campo(t, "Numero") + "/" + Campo(t, "Serie"), 15) + Blanks(10) +
           Sinistra(Campo(t, "Data"), 12));
    f.Riga(Blanks(40) + Sinistra(Campo(t, "Aggiuntiva"), 40) + Blanks(15) + Campo(t, "Tipo"));
    f.Riga(Blanks(40) + Campo(t, "Indirizzo"));
    f.Riga(Blanks(40) + Campo(t, "Cap") + " " + Campo(t, "Citta") + " " + Campo(t, "Prov"));
    f.Righe(3);
    f.Riga(Blanks(4) + Sinistra(Primi(Campo(t, "PartitaIva"), 16), 16) + Blanks(12) +
           Sinistra(Primi(Campo(t, "CodiceFiscale"), 16), 25) + Blanks(15) +
           Sinistra(Primi(d.descrizionePagamento, 25), 25) + Blanks(10) + Primi(d.nomeAgente, 10));
    f.Righe(2);
    f.righeCorpo = 0;
}

void Corpo4(Foglio &f, const DocumentoTesto &d)
{
    const int limite = 16;
    for (const QVariantHash &r : d.righe) {
        if (f.righeCorpo >= limite) {
            f.Righe(2);
            f.Riga(Blanks(120) + "**SEGUE**");
            f.Righe(29);
            Intestazione4(f, d);
        }
        ++f.righeCorpo;
        QString riga = Sinistra(Primi(Campo(r, "Interno"), 8), 8) +
                       Sinistra(Primi(Campo(r, "DescrizioneEstesa"), 50), 50);
        const double quantita = Quantita(r);
        if (quantita != 0) {
            riga += Destra(FormatFloat(QStringLiteral("###00.00"), Numero(r, "Colli")), 9) +
                    Destra(FormatFloat(QStringLiteral("###00.00"), Numero(r, "Confezione")), 9) +
                    Destra(FormatFloat(QStringLiteral("####0.00"), quantita), 9) + Blanks(6) +
                    Destra(FormatFloat(QStringLiteral("###,##0.00"), Numero(r, "UnitarioIE")), 10) +
                    Blanks(3) + Sinistra(Sconti(ScontiRiga(r, 4), QString()), 12) +
                    Destra(Importo(Numero(r, "ImportoIE")), 18) + Blanks(3) + Campo(r, "CIva");
        }
        f.Riga(riga);
    }
    const QVariantHash &t = d.testata;
    const double spesa = Numero(t, "Spesa1");
    if (spesa > 0) {
        f.Riga(Blanks(8) + Sinistra(Primi(d.descrizioneSpesa1, 50), 50) +
               Destra(FormatFloat(QStringLiteral("###00.00"), 1), 9).repeated(2) +
               Destra(FormatFloat(QStringLiteral("####0.00"), 1), 9) + Blanks(6) +
               Destra(FormatFloat(QStringLiteral("###,##0.00"), spesa), 10) + Blanks(3) + Blanks(12) +
               Destra(Importo(spesa), 18) + Blanks(3) + Campo(t, "IvaSpesa1"));
    } else {
        f.Riga();
    }
    f.Righe(14 - f.righeCorpo);
    f.Riga(Blanks(18) + "* * * * CONTRIBUTO AMBIENTALE CONAI ASSOLTO * * * *");
    f.Riga();
}

// An amount that fills `width` columns with the double-width switch just before it.
QString TotaleLargo(double totale, int width)
{
    const QString importo = Importo(totale);
    return Blanks(width - int(importo.size())) + SO + importo + SI;
}

void Totali4(Foglio &f, const DocumentoTesto &d)
{
    const QVariantHash &t = d.testata;
    const QList<QVariantHash> righe = RigheIva(d);
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QVariantHash &r = righe.at(i);
        const QString aliquota = Numero(r, "Iva") != 0 ? FormatFloat(QStringLiteral("#0"), Numero(r, "Iva"))
                                                       : Primi(Campo(r, "Descrizione"), 15);
        QString riga = Sinistra(aliquota, 15) + Destra(Importo(Numero(r, "ImponibileNetto")), 15) +
                       Destra(Importo(Numero(r, "Imposta")), 30);
        if (i == 0)
            riga += Destra(Importo(Numero(t, "Imponibile")), 25) + Destra(Importo(Numero(t, "Imposta")), 20) +
                    TotaleLargo(Numero(t, "Totale"), 25);
        f.Riga(riga);
    }
    f.Righe(5 - int(righe.size()));
    f.Riga(Campo(t, "CausaleTrasporto") + Blanks(50) + Campo(t, "DestinazioneMerce") + " " +
           Campo(t, "DestinazioneIndirizzo") + " " + Campo(t, "DestinazioneCap") + " " +
           Campo(t, "DestinazioneCitta") + " " + Campo(t, "DestinazioneProv"));
    f.Righe(2);
    const QString mezzo = Campo(t, "TrasportoMezzo");
    QString segno;
    if (mezzo == QLatin1String("Mittente"))
        segno = QStringLiteral(" X");
    else if (mezzo == QLatin1String("Destinatario"))
        segno = Blanks(16) + "X";
    else if (mezzo == QLatin1String("Vettore"))
        segno = Blanks(40) + "X";
    f.Riga(Sinistra(segno, 40) + Destra(Campo(t, "InizioTrasporto"), 46) +
           Destra(Campo(t, "OraTrasporto"), 35));
    f.Riga();
    f.Riga(Sinistra(Campo(t, "Aspetto"), 80) + FormatFloat(QStringLiteral("#####0"), Numero(t, "Colli")));
    f.Riga();
    const bool vettore = mezzo == QLatin1String("Vettore");
    f.Riga(vettore ? d.nomeVettore : QString());
    f.Riga(vettore ? Campo(t, "IndirizzoVettore") + " " + Campo(t, "CittaVettore") : QString());
    f.Riga();
    f.Riga(Campo(t, "Note"));
    f.Righe(2);
    f.Riga(Blanks(13) + Sinistra(d.intestatario, 75) + Campo(t, "Indirizzo"));
    f.Riga();
    f.Riga(Blanks(28) + Sinistra(Campo(t, "Numero") + "/" + Campo(t, "Serie"), 25) + Blanks(8) +
           Sinistra(Campo(t, "Data"), 12) + TotaleLargo(Numero(t, "Totale"), 35));
    f.Righe(10);
}

// ---- Receipt ------------------------------------------------------------------------------

QString Centrato(const QString &text)
{
    const int blanks = int(std::nearbyint((40.0 - double(text.size())) / 2.0)); // halves to even
    return Blanks(blanks) + text;
}

} // namespace

QList<QVariantHash> RigheBuffer(db::Dataset &table)
{
    QList<QVariantHash> righe;
    for (table.First(); !table.Eof(); table.Next()) {
        QVariantHash riga;
        for (int i = 0; i < table.FieldCount(); ++i) {
            const db::Field &field = table.FieldAt(i);
            riga.insert(field.FieldName(), field.Value());
        }
        righe << riga;
    }
    table.First();
    return righe;
}

QByteArray StreamModello2(const DocumentoTesto &documento)
{
    Foglio f;
    f.Codice(ESC + "M");
    Intestazione2(f, documento);
    Corpo2(f, documento);
    Totali2(f, documento);
    Piede2(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

QByteArray StreamModello3(const DocumentoTesto &documento)
{
    Foglio f;
    f.Codice(ESC + "M");
    Intestazione3(f, documento);
    Corpo3(f, documento);
    Totali3(f, documento);
    Piede3(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

QByteArray StreamModello4(const DocumentoTesto &documento)
{
    Foglio f;
    f.Codice(SI);
    Intestazione4(f, documento);
    Corpo4(f, documento);
    Totali4(f, documento);
    f.Codice(ESC + "@");
    return f.Bytes();
}

QByteArray StreamScontrino(const DocumentoTesto &d, const OpzioniScontrino &opzioni)
{
    const QVariantHash &t = d.testata;
    const QString divisa = Campo(t, "Divisa");
    const QString grande = GS + "!1";
    const QString normale = GS + "!0";
    Foglio f;
    f.Riga();
    f.Riga(grande);
    f.Riga(Centrato(Campo(d.ditta, "User_Name")));
    f.Riga(normale + Centrato(Campo(d.ditta, "User_Ind")));
    f.Riga(Centrato(Campo(d.ditta, "User_Citta")));
    f.Riga();
    f.Riga(QStringLiteral("     * * * SCONTRINO NON FISCALE * * *"));
    f.Riga();
    f.Riga(Destra(divisa, 40));
    for (const QVariantHash &r : d.righe) {
        const double quantita = Numero(r, "TotaleQuantita");
        if (quantita > 1)
            f.Riga(Blanks(6) + FormatFloat(QStringLiteral("###0.00"), quantita) + " X " +
                   FormatFloat(QStringLiteral("###,##0.000"), Numero(r, "UnitarioIC")));
        const QString articolo =
            (opzioni.codice ? Campo(r, "Interno") : Campo(r, "Descrizione")).trimmed().toUpper();
        f.Riga(Sinistra(Primi(articolo, 30), 30) +
               Destra(FormatFloat(QStringLiteral("###,###,##0.00"), Numero(r, "ImportoIC")), 10));
    }
    f.Riga(grande + Sinistra("TOTALE " + divisa, 30) +
           Destra(FormatFloat(QStringLiteral("###,###,##0.00"), Numero(t, "Totale")), 10));
    f.Riga(normale);
    if (opzioni.idScontrino)
        f.Riga(opzioni.adesso.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + Blanks(8) +
               Campo(t, "Documento").toUpper() + Campo(t, "Numero"));
    f.Riga(grande);
    f.Riga(QStringLiteral("           ARRIVEDERCI E GRAZIE"));
    f.Riga(normale);
    f.Riga(QStringLiteral("                 RIEPILOGO"));
    f.Riga(Destra(divisa, 40));
    for (const QVariantHash &r : RigheIva(d)) {
        if (r.value(QStringLiteral("Cod_Iva")).toInt() <= 0) continue;
        f.Riga(Sinistra(Primi(Campo(r, "Descrizione"), 30), 30) +
               Destra(FormatFloat(QStringLiteral("###,###,##0.00"),
                                  Numero(r, "ImponibileNetto") + Numero(r, "Imposta")),
                      10));
    }
    f.Righe(8);
    f.Codice(ESC + "i");
    return f.Bytes();
}

} // namespace printing
