/*
 * Loads and stores how a receipt was paid, and books the part taken at the till. Leggi fills a
 * RigaPagamento from the FATTURE row, and Memorizza writes its amounts, operator and NUM_MAG back.
 * RegistraSospeso cuts the due dates in SCADENZE down to what stays on credit, using
 * RipartisciSospeso for the shares, and adds two PRIMANOTA lines for the paid part. It needs the
 * protocol, account and document data that Leggi puts in the row, so Leggi must come first.
 */
#include "pos/Pagamento.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/core/Mask.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Posting.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace pos {

namespace {

// Indexed by payment kind. The SELECT in Leggi and the UPDATE in Memorizza list the same columns
// in the same order, and all three must change together.
const char *const kColonne[kTipiPagamento] = {"CONTANTI",      "ASSEGNI",       "BANCOMAT", "CARTECREDITO",
                                              "FINANZIAMENTI", "UTILIZZOBUONI", "SOSPESO"};

// NULL counts as zero, so sums and comparisons need no test of their own.
Money Importo(const QVariant &valore)
{
    return valore.isNull() ? Money() : Money::FromDouble(valore.toDouble());
}

} // namespace

QString ColonnaPagamento(int tipo)
{
    return QLatin1String(kColonne[tipo]);
}

Money SommaPagamenti(const RigaPagamento &riga)
{
    Money somma;
    for (const QVariant &importo : riga.importi)
        somma += Importo(importo);
    return somma;
}

// Compares the amounts as shown with two decimals, so a difference too small to be displayed does
// not block the receipt: 10.001 and 10.00 balance.
bool Bilanciato(const RigaPagamento &riga, const Money &totale)
{
    const QString mask = QStringLiteral("###,###,##0.00");
    return FormatFloat(mask, SommaPagamenti(riga).ToDouble()) == FormatFloat(mask, totale.ToDouble());
}

// Empty text, letters and 0 are refused; blanks around a number are accepted.
bool OperatoreValido(const QString &testo)
{
    bool numero = false;
    const int codice = testo.trimmed().toInt(&numero);
    return numero && codice != 0;
}

// The fixed words and the date take 25 of the 40 characters. Once the document type and number
// together exceed 15, the end of the date is cut off.
QString DescrizioneAcconto(const RigaPagamento &riga)
{
    const QString testo = QStringLiteral("Acc. s/") + riga.tipoDoc + QStringLiteral(" n.") +
                          riga.numDoc.toString() + QStringLiteral(" del ") +
                          riga.dataDoc.toString(QStringLiteral("dd/MM/yyyy"));
    return testo.left(40);
}

RegistroPagamento::RegistroPagamento(TDati &dati, int serieprima) : m_dati(dati), m_serieprima(serieprima) {}

// Values are read by position: 0 to 6 are the amounts, 7 onwards the other fields. When no
// document has this key, riga is left untouched.
bool RegistroPagamento::Leggi(RigaPagamento &riga)
{
    QSqlQuery q = m_dati.Database2->Run(
        QStringLiteral(
            "SELECT CONTANTI, ASSEGNI, BANCOMAT, CARTECREDITO, FINANZIAMENTI, UTILIZZOBUONI, "
            "SOSPESO, OPERATORE, NUM_MAG, PROTOCOLLO, CODICE, TIPODOC, NUMDOC, DATADOC FROM FATTURE "
            "WHERE SERIEPRIMA = ?"),
        {m_serieprima});
    if (!db::Avanti(q)) return false;
    for (int i = 0; i < kTipiPagamento; ++i)
        riga.importi[i] = q.value(i);
    riga.operatore = q.value(7);
    riga.numMag = q.value(8);
    riga.protocollo = q.value(9).toInt();
    riga.codice = q.value(10).toInt();
    riga.tipoDoc = q.value(11).toString();
    riga.numDoc = q.value(12);
    riga.dataDoc = q.value(13).toDate();
    return true;
}

void RegistroPagamento::Memorizza(const RigaPagamento &riga)
{
    QVariantList valori;
    for (const QVariant &importo : riga.importi)
        valori << (importo.isNull() ? QVariant() : QVariant(Importo(importo).ToDouble()));
    // Bound after the seven amounts, in the order of the placeholders; the key comes last, for the
    // WHERE.
    valori << riga.operatore << riga.numMag << m_serieprima;
    db::OwnTransaction transazione(*m_dati.Database2);
    m_dati.Database2->ExecSQL(
        QStringLiteral("UPDATE FATTURE SET CONTANTI = ?, ASSEGNI = ?, BANCOMAT = ?, CARTECREDITO = ?, "
                       "FINANZIAMENTI = ?, UTILIZZOBUONI = ?, SOSPESO = ?, OPERATORE = ?, NUM_MAG = ? "
                       "WHERE SERIEPRIMA = ?"),
        valori);
    transazione.Commit();
}

// Spreads sospeso in proportion to the instalments and returns one share for each, in the same
// order. Three instalments of 100.00 with 100.00 on credit and two decimals give 33.33, 33.33 and
// 33.34, which add up exactly. An empty list gives an empty list.
QList<Money> RipartisciSospeso(const QList<Money> &rate, const Money &sospeso, int decimali)
{
    QList<Money> quote;
    Money totale;
    for (const Money &rata : rate)
        totale += rata;
    Money assegnato;
    for (qsizetype i = 0; i < rate.size(); ++i) {
        Money quota;
        if (i == rate.size() - 1)
            quota = sospeso - assegnato; // the last takes what the rounding left
        else if (totale > Money())
            quota = Money::FromDouble(RoundHalfAwayFromZero(
                sospeso.ToDouble() * (rate.at(i).ToDouble() / totale.ToDouble()), decimali));
        // Without amounts to follow, the first due date takes it all.
        else if (i == 0)
            quota = sospeso;
        // Rounding up can use up the amount early. With 0.03 over five equal instalments each
        // share rounds to 0.01, so the fourth is cut to 0; otherwise the last would become -0.01.
        if (quota > sospeso - assegnato) quota = sospeso - assegnato;
        quote << quota;
        assegnato += quota;
    }
    return quote;
}

// Returns false, with nothing written, when the receipt has no due dates, and true once all is
// committed. The paid part is the total less Sospeso: 100.00 with 30.00 on credit books 70.00.
bool RegistroPagamento::RegistraSospeso(const RigaPagamento &riga, const Money &totale, int codMastro,
                                        const QString &segno)
{
    db::Database &main = *m_dati.Database2;
    const Money sospeso = Importo(riga.importi[Sospeso]);
    const double pagato = (totale - sospeso).ToDouble();
    const QString descrizione = DescrizioneAcconto(riga);
    const QString inverso = segno == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
    const auto riga1 = [&](int cod_mas, int cod_sub, const QString &s) {
        // Journal keys are taken and committed on their own connection: a rolled-back booking
        // leaves gaps, as every posting does.
        const int chiave = m_dati.Puntatore(QStringLiteral("serieprima"), QStringLiteral("W"));
        // The amount goes to one side and 0 to the other: with "D" a payment of 70.00 gives DARE
        // 70.00 and AVERE 0.
        const bool avere = s == QLatin1String("A");
        main.ExecSQL(
            QStringLiteral("INSERT INTO PRIMANOTA (SERIEPRIMA, PROTOCOLLO, COD_MAS, COD_SUB, DESCRIZIONE, "
                           "SEGNO, IMPORTO, DARE, AVERE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {chiave, riga.protocollo, cod_mas, cod_sub, descrizione, s, pagato, avere ? 0.0 : pagato,
             avere ? pagato : 0.0});
    };
    db::OwnTransaction transazione(main);
    // The receipt's due dates, as its terms spread the total: what is left on credit is spread
    // over them the same way, so that they add up to it and no instalment stays open for the
    // part paid at the till.
    QList<int> scadenze;
    QList<Money> rate;
    {
        // The lock keeps others from changing the instalments between this read and the updates
        // below. The order decides which one takes the rounding remainder, the latest due;
        // SERIESCAD settles equal dates.
        QSqlQuery q = main.Run(QStringLiteral("SELECT SERIESCAD, RATA FROM SCADENZE WHERE PROTOCOLLO = ? AND "
                                              "SERIEPRIMA = ? ORDER BY SCADENZA, SERIESCAD WITH LOCK"),
                               {riga.protocollo, m_serieprima});
        while (db::Avanti(q)) {
            scadenze << q.value(0).toInt();
            rate << Importo(q.value(1));
        }
    }
    if (scadenze.isEmpty()) return false;
    // Only a missing setting falls back to 2; a stored 0 is honoured and rounds to whole units.
    const int decimali = app::SettingValue(QStringLiteral("DECIMALI")).isNull()
                             ? 2
                             : app::SettingInteger(QStringLiteral("DECIMALI"));
    const QList<Money> quote = RipartisciSospeso(rate, sospeso, decimali);
    // Instalments of 60.00 and 40.00 with 30.00 on credit become 18.00 and 12.00. With nothing on
    // credit both shares are zero and both rows are deleted.
    for (qsizetype i = 0; i < scadenze.size(); ++i) {
        // An instalment with nothing left of it is not an open due date.
        if (quote.at(i).IsZero())
            main.ExecSQL(QStringLiteral("DELETE FROM SCADENZE WHERE SERIESCAD = ?"), {scadenze.at(i)});
        else
            main.ExecSQL(QStringLiteral("UPDATE SCADENZE SET RATA = ? WHERE SERIESCAD = ?"),
                         {quote.at(i).ToDouble(), scadenze.at(i)});
    }
    // Two lines with the same amount and opposite signs, so the booking balances: the first on the
    // document's own account, the second on the account from the settings.
    riga1(codMastro, riga.codice, segno);
    riga1(app::SettingInteger(QStringLiteral("CONTO_DEFAULT")),
          app::SettingInteger(QStringLiteral("SOTTO_DISP")), inverso);
    transazione.Commit();
    return true;
}

} // namespace pos
