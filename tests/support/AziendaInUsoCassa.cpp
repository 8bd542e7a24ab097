// The company in use: the till. Receipts are registered as documents of the receipt model, their
// payment split stored as the payment dialog stores it, and the day closed as the closing form
// closes it.

#include "support/AziendaInUso.h"

#include "app/Dati.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "pos/Chiusura.h"
#include "pos/Pagamento.h"
#include "support/AziendaInUsoParti.h"

namespace test::in_uso {

namespace {

// A receipt of the day: its lines and how each part of it was paid (the last kind takes what the
// others leave of the total).
struct Scontrino {
    QString soggetto;
    QString pagamento;
    QList<Rigo> righe;
    QList<pos::Pagamento> tipi;
    QList<double> importi = {}; // one fewer than the kinds
};

void Registra(Costruzione &c, const QString &nome, const QDate &giorno, const Scontrino &s, int ora)
{
    RegistraDocumento(c, {nome, QStringLiteral("RIC"), s.soggetto, giorno, s.pagamento, s.righe});
    const int serieprima = c.Chiave(nome);
    pos::RegistroPagamento registro(c.dati, serieprima);
    pos::RigaPagamento riga;
    if (!registro.Leggi(riga))
        throw db::Error(QStringLiteral("Azienda in uso: scontrino %1 mancante").arg(nome));
    const Money totale = Money::FromDouble(
        c.Value(QStringLiteral("SELECT Totale FROM FATTURE WHERE serieprima = ?"), {serieprima}).toDouble());
    Money resto = totale;
    for (int i = 0; i < s.tipi.size(); ++i) {
        const Money importo = i < s.importi.size() ? Money::FromDouble(s.importi.at(i)) : resto;
        riga.importi[s.tipi.at(i)] = importo.ToDouble();
        resto -= importo;
    }
    riga.operatore = 1;
    riga.numMag = 1;
    registro.Memorizza(riga);
    c.Exec(QStringLiteral("UPDATE FATTURE SET ORAVENDITA = ? WHERE serieprima = ?"), {ora, serieprima});
    if (s.tipi.contains(pos::Sospeso))
        registro.RegistraSospeso(
            riga, totale,
            c.Value(QStringLiteral(
                        "SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = 'Clienti' ORDER BY Cod_Mas"))
                .toInt(),
            QStringLiteral("A"));
}

} // namespace

void RegistraCassa(Costruzione &c)
{
    const QString contanti = QStringLiteral("Rimessa diretta");
    const QString niccolo = QStringLiteral("cliente Dell'Orto Niccolò");
    const Scontrino chiuso[] = {
        {{},
         contanti,
         {{QStringLiteral("PEN01"), 3, 0.98}, {QStringLiteral("CAF250"), 2, 4.00}},
         {pos::Contanti},
         {}},
        {{}, contanti, {{QStringLiteral("CALC"), 1, 16.31}}, {pos::Assegni}, {}},
        {{}, contanti, {{QStringLiteral("RIS500"), 2, 5.66}}, {pos::Bancomat}, {}},
        {{}, contanti, {{QStringLiteral("ZAI01"), 1, 32.70}}, {pos::CarteCredito}, {}},
        {{}, contanti, {{QStringLiteral("KIT01"), 1, 40.16}}, {pos::Finanziamenti}, {}},
        {{}, contanti, {{QStringLiteral("QUA04"), 4, 2.05}}, {pos::UtilizzoBuoni}, {}},
        {niccolo,
         QStringLiteral("Bonifico 30 gg"),
         {{QStringLiteral("ZAI01"), 1, 32.70}},
         {pos::Contanti, pos::Sospeso},
         {15}},
        {{},
         contanti,
         {{QStringLiteral("CAF250"), 5, 4.00}, {QStringLiteral("CONS"), 1, 4.10}},
         {pos::Contanti, pos::Bancomat},
         {10}},
    };
    const QDate giorno = c.Giorno(1);
    int n = 0;
    for (const Scontrino &s : chiuso) {
        ++n;
        Registra(c, QStringLiteral("scontrino %1").arg(n), giorno, s, 9 + n);
    }
    // The day closed: 100 in cash stays in the till, the rest is taken to the bank.
    const pos::UltimaChiusura ultima = pos::LeggiUltimaChiusura(c.main);
    const pos::Incassi incassi = pos::IncassiGiornata(c.main, giorno);
    pos::Chiusura chiusura;
    chiusura.data = giorno;
    chiusura.precContanti = ultima.contanti;
    chiusura.precAssegni = ultima.assegni;
    chiusura.restaContanti = Money::FromDouble(100);
    chiusura.restaAssegni = Money();
    chiusura.prelevamento =
        pos::Versa(incassi, ultima.contanti, ultima.assegni, chiusura.restaContanti, chiusura.restaAssegni);
    pos::RegistraChiusura(c.main, chiusura, ultima);
    // The day after, still open.
    Registra(c, QStringLiteral("scontrino aperto 1"), c.Giorno(0),
             {{}, contanti, {{QStringLiteral("PEN01"), 10, 0.98}}, {pos::Contanti}, {}}, 9);
    Registra(c, QStringLiteral("scontrino aperto 2"), c.Giorno(0),
             {{}, contanti, {{QStringLiteral("CALC"), 1, 16.31}}, {pos::CarteCredito}, {}}, 10);
}

} // namespace test::in_uso
