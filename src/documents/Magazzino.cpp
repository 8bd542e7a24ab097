#include "documents/Magazzino.h"

#include "app/Cancellazioni.h"
#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "documents/Contatori.h"
#include "documents/Letture.h"
#include "documents/Modello.h"
#include "documents/Prezzi.h"
#include "documents/Tabelle.h"
#include "platform/core/Italian.h"
#include "platform/core/Mask.h"
#include "platform/core/Money.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace documents {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kTrattini = QString(36, QLatin1Char('-'));

double Due(double value)
{
    return ParseFloat(FormatFloat(QStringLiteral("########0.00"), value)).value_or(0);
}

bool Uguali(double a, double b)
{
    return std::fabs(a - b) < 0.00005;
}

// The columns of the lines and details copies that the stage reads.
const QSet<QString> &ColonneRighe();
const QSet<QString> &ColonneDettagli();
// Where the columns a movement copies from its line are in the lines read.
QList<int> ColonneMovimento(const RigheLette &linee);
// The rows of a copy with, by name, only those of `scelte` it has: its wide rows cost only them.
QString LetturaCopia(db::Database &local, const QString &copia, const QSet<QString> &scelte);

} // namespace

// A line of the lines copy, as the stage reads it.
struct MovimentiMagazzino::Riga {
    const RigheLette *lette = nullptr;
    const QVariantList *valori = nullptr; // the line's columns, named upper case in `lette`
    int idRiga = 0, rigo = 0, serieMag = 0, articolo = 0, prodotto = 0;
    bool visibile = false;
    double colli = 0, confezione = 0, colliOmaggio = 0, confezioneOmaggio = 0;
    double quantita = 0, quantitaOmaggio = 0, totaleQuantita = 0, importoIE = 0;
    QString idMag;
    QVariant V(NomeColonna nome) const { return lette->Valore(*valori, nome); }
    QVariant Alla(int posizione) const { return posizione < 0 ? QVariant() : valori->at(posizione); }
    double F(NomeColonna nome) const { return V(nome).toDouble(); }
};

// The header values the stage reads.
struct MovimentiMagazzino::Testa {
    int codice = 0, codMag = 0, gruppo = 0;
    QString divisa, ordine, tipo;
    QDate data, dataMovimento;
    double spesa = 0, lordo = 0, scMerce = 0, scCassa = 0;
    bool acquisto = false, vendita = false, registraMagazzino = false, aggiornaPrezziBloccato = false;
};

MovimentiMagazzino::MovimentiMagazzino(TabelleDocumento &tabelle, db::Database &main, db::Database &local,
                                       ContestoMagazzino contesto, DialoghiRegistrazione dialoghi)
    : m_tabelle(tabelle), m_main(main), m_local(local), m_contesto(std::move(contesto)),
      m_dialoghi(std::move(dialoghi)), m_prezzi(std::make_unique<Prezzi>(tabelle, main))
{
    if (m_contesto.formatoDisplay.isEmpty())
        m_contesto.formatoDisplay = app::CurrentSession().formats.display;
    if (m_contesto.formatoPrezzo.isEmpty())
        m_contesto.formatoPrezzo = app::CurrentSession().formats.editPrezzo;
}

MovimentiMagazzino::~MovimentiMagazzino() = default;

MovimentiMagazzino::Piegatura MovimentiMagazzino::PiegaSconti(double unitarioIE, double unitarioIC,
                                                              double sc1, double sc2, double sc3, double sc4)
{
    Piegatura p{unitarioIE, unitarioIC, sc1, sc2};
    if (sc3 > 0) {
        p.pie = unitarioIE * (100 - sc1) / 100;
        p.pic = unitarioIC * (100 - sc1) / 100;
        p.s1 = sc2;
        p.s2 = sc3;
    }
    if (sc4 > 0) {
        p.pie = unitarioIE * (100 - sc1) / 100 * (100 - sc2) / 100;
        p.pic = unitarioIC * (100 - sc1) / 100 * (100 - sc2) / 100;
        p.s1 = sc3;
        p.s2 = sc4;
    }
    return p;
}

double MovimentiMagazzino::PercentualeSpese(double speseRiga, double spese, double lordo, double scMerce,
                                            double scCassa)
{
    const Money propria = Money::FromDouble(speseRiga);
    if (!propria.IsZero() || spese <= 0) return propria.ToDouble();
    const double netto = lordo - scMerce - scCassa;
    if (netto == 0) return 0;
    return Money::FromDouble(spese / netto * 100).ToDouble();
}

// ---------------------------------------------------------------------------------------------
// Stock adjustment

void MovimentiMagazzino::RicalcolaGiacenza()
{
    db::Table &testa = *m_tabelle.Int;
    const QDate data = testa.FieldByName(QStringLiteral("Data")).AsDate();
    const QString righe = m_tabelle.NomeCopia(Copia::Mov);
    const QString carico = app::Setting(QStringLiteral("CAUSALEINV"));
    const QString scarico = app::Setting(QStringLiteral("CAUSALEINV2"));
    m_rettifiche.clear();
    const auto linee =
        LeggiRighe(m_local,
                   QStringLiteral("SELECT IdRiga, CodiceArticolo, Magazzino, Colli, Confezione, "
                                  "Id_Mag, Visualizza FROM \"%1\" WHERE CodiceArticolo <> 0 AND "
                                  "Visualizza ORDER BY IdRiga")
                       .arg(righe),
                   {});
    for (const QVariantHash &l : linee) {
        const auto v = [&](const char *nome) { return l.value(QLatin1String(nome)); };
        m_rettifiche << QVariantList{v("IDRIGA"), v("COLLI"), v("CONFEZIONE"), v("ID_MAG"), v("VISUALIZZA")};
        const double contato = Due(v("COLLI").toDouble() * v("CONFEZIONE").toDouble());
        const double giacenza =
            Due(m_main
                    .SelectValue(QStringLiteral("EXECUTE PROCEDURE GIADEPSTO(?, ?, ?)"),
                                 {v("CODICEARTICOLO"), v("MAGAZZINO"),
                                  data.isValid() ? QVariant(QDateTime(data, QTime(0, 0))) : QVariant()})
                    .toDouble());
        if (!Uguali(contato, giacenza)) {
            m_local.ExecSQL(
                QStringLiteral("UPDATE \"%1\" SET Colli = 1, Confezione = ?, Id_Mag = ? WHERE IdRiga = ?")
                    .arg(righe),
                {std::fabs(contato - giacenza), contato < giacenza ? scarico : carico, v("IDRIGA")});
        } else {
            m_local.ExecSQL(QStringLiteral("UPDATE \"%1\" SET Visualizza = 0 WHERE IdRiga = ?").arg(righe),
                            {v("IDRIGA")});
        }
    }
    m_tabelle.Mov->Refresh();
}

void MovimentiMagazzino::Annulla()
{
    const QString righe = m_tabelle.NomeCopia(Copia::Mov);
    for (const QVariantList &r : std::as_const(m_rettifiche))
        m_local.ExecSQL(
            QStringLiteral("UPDATE \"%1\" SET Colli = ?, Confezione = ?, Id_Mag = ?, Visualizza = ? "
                           "WHERE IdRiga = ?")
                .arg(righe),
            {r[1], r[2], r[3], r[4], r[0]});
    if (!m_rettifiche.isEmpty()) m_tabelle.Mov->Refresh();
    m_rettifiche.clear();
}

// ---------------------------------------------------------------------------------------------
// The stage

void MovimentiMagazzino::Esegui()
{
    m_differenze.clear();
    m_impatto = 0;
    m_ordini.clear();
    m_chiaviRighe.clear();
    m_chiaviDettagli.clear();
    m_movDettagli.clear();
    m_dettagliEliminati.clear();
    m_righeEvase.clear();
    m_codici.clear();
    m_ordiniRivendicati.clear();
    // The same statements run for every line: each is prepared once in this attempt, and
    // released before the registration ends its transaction.
    m_istruzioni = std::make_unique<IstruzioniPreparate>(m_main);
    const auto libera = qScopeGuard([this] {
        // The next attempt claims its notes again.
        m_noteBloccate.clear();
        m_istruzioni.reset();
        m_dettagli = {};
        m_dettagliPerRigo.clear();
        m_dettagliPerMovimento.clear();
    });

    db::Table &t = *m_tabelle.Int;
    const auto f = [&](const char *nome) -> db::Field & { return t.FieldByName(QLatin1String(nome)); };
    Testa testa;
    testa.codice = f("Codice").AsInteger();
    testa.codMag = f("CodMag").AsInteger();
    testa.divisa = f("Divisa").AsString().trimmed();
    testa.ordine = f("Ordine").AsString().trimmed();
    testa.tipo = f("Tipo").AsString();
    testa.data = f("Data").AsDate();
    testa.dataMovimento = m_contesto.dataRegistrazione.isValid() ? m_contesto.dataRegistrazione : testa.data;
    testa.spesa = f("Spesa1").AsFloat() + f("Spesa2").AsFloat() + f("Spesa3").AsFloat();
    testa.lordo = f("Lordo").AsFloat();
    testa.scMerce = f("ScMerce").AsFloat();
    testa.scCassa = f("ScCassa").AsFloat();
    testa.acquisto = m_contesto.arkRif == QLatin1String("Fornitori");
    testa.vendita = m_contesto.arkRif == QLatin1String("Clienti");
    testa.gruppo = app::SettingInteger(QStringLiteral("GRUPPO"));
    const std::optional<Modello> letto =
        m_contesto.modello ? std::optional<Modello>() : Modello::Leggi(f("Documento").AsString());
    const Modello *modello = m_contesto.modello ? m_contesto.modello : (letto ? &*letto : nullptr);
    testa.registraMagazzino = modello && modello->Si("REGISTRAMAGAZZINO");
    if (testa.codice > 0) {
        const QString tabella = testa.vendita ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI");
        testa.aggiornaPrezziBloccato =
            ValueText(m_main.SelectValue(
                          QStringLiteral("SELECT AggiornaPrezzi FROM %1 WHERE Cod_Cli = ?").arg(tabella),
                          {testa.codice}))
                .trimmed() == QLatin1String("S");
    }
    m_prezzi->documento.divisa = testa.divisa;
    m_prezzi->documento.formatoPrezzo = m_contesto.formatoPrezzo;
    // The deposits' list was read again by the registration's checks just before this stage.

    // Only what the stage reads of the copies' wide rows.
    const RigheLette linee = LeggiValori(
        m_local, LetturaCopia(m_local, m_tabelle.NomeCopia(Copia::Mov), ColonneRighe()), {}, ColonneRighe());
    m_dettagli =
        LeggiValori(m_local, LetturaCopia(m_local, m_tabelle.NomeCopia(Copia::Det), ColonneDettagli()), {},
                    ColonneDettagli());
    IndicizzaDettagli();
    m_colonneMovimento = ColonneMovimento(linee);
    const auto colonna = [&](const QVariantList &riga, NomeColonna nome) { return linee.Valore(riga, nome); };
    {
        QList<int> articoli;
        for (const QVariantList &c : linee.righe)
            articoli.append(colonna(c, "CODICEARTICOLO").toInt());
        LeggiArticoliConDettagli(articoli);
    }
    // One committed take of the settings record for the keys of every new line, instead of one
    // per line; a line whose stored movement is gone takes one more on its own.
    m_primaChiave = m_chiaviRiservate = m_chiaviUsate = 0;
    if (m_chiaviDate.second > 0) {
        // Taken with the registration's own counters.
        m_primaChiave = m_chiaviDate.first;
        m_chiaviRiservate = m_chiaviDate.second;
    }
    int nuove = 0;
    for (const QVariantList &c : linee.righe)
        if (colonna(c, "VISUALIZZA").toBool() && colonna(c, "SERIEMAG").toInt() == 0) ++nuove;
    if (nuove > 0 && m_chiaviRiservate == 0) {
        BloccoContatori quanti;
        quanti.seriemag = nuove;
        m_primaChiave = PrendiContatori(*Dati->Database1, quanti).seriemag;
        m_chiaviRiservate = nuove;
    }
    for (const QVariantList &c : linee.righe) {
        Riga r;
        r.lette = &linee;
        r.valori = &c;
        r.idRiga = r.V("IDRIGA").toInt();
        r.rigo = r.V("RIGO").toInt();
        r.serieMag = colonna(c, "SERIEMAG").toInt();
        r.articolo = colonna(c, "CODICEARTICOLO").toInt();
        r.prodotto = r.V("CODICEPRODOTTO").toInt();
        r.visibile = colonna(c, "VISUALIZZA").toBool();
        r.colli = r.F("COLLI");
        r.confezione = r.F("CONFEZIONE");
        r.colliOmaggio = r.F("COLLIOMAGGIO");
        r.confezioneOmaggio = r.F("CONFEZIONEOMAGGIO");
        r.quantita = r.colli * r.confezione;
        r.quantitaOmaggio = r.colliOmaggio * r.confezioneOmaggio;
        r.totaleQuantita = r.quantita + r.quantitaOmaggio;
        // The line's amount as the totals count it: VAT-free gift lines are worth nothing.
        const bool gratuito =
            ValueText(Codice(QStringLiteral("SELECT OMAGGIO FROM IVA WHERE COD_IVA = ?"), r.V("COD_IVA")))
                .trimmed() == QLatin1String("S");
        r.importoIE = gratuito ? 0 : m_contesto.arrotonda ? r.F("TOTALEAIE") : r.F("TOTALEFIE");
        r.idMag = ValueText(r.V("ID_MAG")).trimmed();
        if (r.visibile)
            Linea(r, testa);
        else if (std::abs(r.serieMag) > 0)
            EliminaMovimento(std::abs(r.serieMag));
        if (Avanza) Avanza();
        if (DopoRiga) DopoRiga(r.rigo);
    }
    if (!m_ordini.isEmpty() && m_local.TableExists(QStringLiteral("Ordifor")))
        for (int ordine : std::as_const(m_ordini))
            if (m_local
                    .SelectValue(QStringLiteral("SELECT COUNT(*) FROM Ordifor WHERE Cod_Art = ?"), {ordine})
                    .toInt() == 0)
                m_local.ExecSQL(QStringLiteral("INSERT INTO Ordifor (Cod_Art) VALUES (?)"), {ordine});
    MemoFinali(testa);
}

int MovimentiMagazzino::NuoveChiavi()
{
    return m_local
        .SelectValue(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Visualizza AND COALESCE(SerieMag, 0) = 0")
                .arg(m_tabelle.NomeCopia(Copia::Mov)))
        .toInt();
}

int MovimentiMagazzino::NuovaChiave()
{
    if (m_chiaviUsate < m_chiaviRiservate) return m_primaChiave + m_chiaviUsate++;
    return Dati->Puntatore(QStringLiteral("seriemag"), QStringLiteral("W"));
}

namespace {

const QString kDettagliArticolo = QStringLiteral("SELECT Dettagli FROM ARTICOLI WHERE Cod_Art = ?");

QString VoceCodice(const QString &sql, const QVariant &chiave)
{
    return sql + QLatin1Char('\x1f') + chiave.toString();
}

// A whole number held by a column value; none for a null or fractional one.
std::optional<int> Intero(const QVariant &valore)
{
    if (valore.isNull()) return std::nullopt;
    const double numero = valore.toDouble();
    if (numero != std::floor(numero) || std::abs(numero) > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(numero);
}

} // namespace

void MovimentiMagazzino::LeggiArticoliConDettagli(const QList<int> &codici)
{
    QList<int> articoli;
    QSet<int> visti;
    for (int articolo : codici) {
        if (articolo != 0 && !visti.contains(articolo)) {
            visti.insert(articolo);
            articoli.append(articolo);
        }
    }
    // In groups of a fixed size, so that one prepared statement serves them all; a short group
    // repeats its last article.
    constexpr int kPerLettura = 25;
    const QString sql = QStringLiteral("SELECT Cod_Art, Dettagli FROM ARTICOLI WHERE Cod_Art IN (%1)")
                            .arg(QStringList(kPerLettura, QStringLiteral("?")).join(QLatin1Char(',')));
    for (int inizio = 0; inizio < articoli.size(); inizio += kPerLettura) {
        QVariantList chiavi;
        for (int i = inizio; i < inizio + kPerLettura; ++i) {
            const int articolo = articoli.at(std::min(i, int(articoli.size()) - 1));
            chiavi.append(articolo);
            // An article that is gone reads as no value, as a single look-up would.
            m_codici.insert(VoceCodice(kDettagliArticolo, articolo), QVariant());
        }
        for (const QVariantList &riga : m_istruzioni->SelectRows(sql, chiavi))
            m_codici.insert(VoceCodice(kDettagliArticolo, riga.at(0).toInt()), riga.at(1));
    }
}

void MovimentiMagazzino::IndicizzaDettagli()
{
    m_dettagliPerRigo.clear();
    m_dettagliPerMovimento.clear();
    const QString rigo = QStringLiteral("RIGO"), seriemag = QStringLiteral("SERIEMAG");
    for (int i = 0; i < m_dettagli.righe.size(); ++i) {
        const QVariantList &d = m_dettagli.righe.at(i);
        if (const auto numero = Intero(m_dettagli.Valore(d, rigo))) m_dettagliPerRigo.insert(*numero, i);
        if (const auto movimento = Intero(m_dettagli.Valore(d, seriemag)))
            m_dettagliPerMovimento.insert(*movimento, i);
    }
}

QVariant MovimentiMagazzino::Codice(const QString &sql, const QVariant &chiave)
{
    // Code tables and article flags do not change while the stage runs: each is read once.
    const QString voce = VoceCodice(sql, chiave);
    const auto trovato = m_codici.constFind(voce);
    if (trovato != m_codici.cend()) return *trovato;
    const QVariant valore = Valore(sql, {chiave});
    m_codici.insert(voce, valore);
    return valore;
}

int MovimentiMagazzino::Scrivi(const QString &sql, const QVariantList &params)
{
    return m_istruzioni ? m_istruzioni->ExecSQL(sql, params) : m_main.ExecSQL(sql, params);
}

QVariant MovimentiMagazzino::Valore(const QString &sql, const QVariantList &params)
{
    return m_istruzioni ? m_istruzioni->SelectValue(sql, params) : m_main.SelectValue(sql, params);
}

void MovimentiMagazzino::EliminaMovimento(int seriemag)
{
    // A movement's details go with it.
    Scrivi(QStringLiteral("DELETE FROM DETTAGLI WHERE seriemag = ?"), {seriemag});
    Scrivi(QStringLiteral("DELETE FROM MAGAZZINO WHERE Seriemag = ?"), {seriemag});
}

void MovimentiMagazzino::BloccaFatturata(int serieFat)
{
    // Once an attempt: its first line marks the note as this document's.
    if (m_noteBloccate.contains(serieFat)) return;
    // Another workstation may have invoiced, removed, changed or deleted the note since its lines
    // were recalled here: the note's row is locked and read again, and the registration goes on
    // only while the note stands as it was recalled. A service card's document keeps the card's
    // key there, and the key of a document no longer registered leaves the note free.
    const std::optional<TabelleDocumento::NotaRichiamata> richiamata = m_tabelle.Nota(serieFat);
    const auto rifiuta = [](const QString &nota, const QString &cosa) {
        throw db::ItemTaken(
            QStringLiteral("Il documento %1 %2: richiamare di nuovo i documenti da contabilizzare.")
                .arg(nota, cosa));
    };
    QSqlQuery blocco = m_main.Run(
        QStringLiteral("SELECT Serieprima FROM FATTURE WHERE Serieprima = ? WITH LOCK"), {serieFat});
    const bool esiste = db::Avanti(blocco);
    blocco.finish();
    const std::optional<TabelleDocumento::NotaRichiamata> ora =
        esiste ? TabelleDocumento::LeggiNota(m_main, serieFat) : std::nullopt;
    if (!ora) {
        // A note recalled here and deleted since: its delivery is no longer there to be invoiced.
        if (richiamata)
            rifiuta(richiamata->descrizione, QStringLiteral("è stato eliminato da un'altra postazione"));
        return;
    }
    const int riferimento = ora->riferimento;
    if (riferimento > 0 && riferimento != m_contesto.serieprima &&
        m_main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE Serieprima = ? AND "
                                          "COALESCE(Scheda, 'N') <> 'S'"),
                           {riferimento})
                .toInt() > 0)
        rifiuta(ora->descrizione, QStringLiteral("è già stato fatturato con un altro documento"));
    // -1: a clerk removed the note from deferred invoicing. It is invoiced only by a clerk who
    // recalled it so, never because it is taken as waiting.
    if (riferimento == -1 && (!richiamata || richiamata->riferimento != -1))
        rifiuta(ora->descrizione,
                QStringLiteral("è stato tolto dalla fatturazione differita da un'altra postazione"));
    if (richiamata && richiamata->righe != ora->righe)
        rifiuta(ora->descrizione,
                QStringLiteral("è stato modificato da un'altra postazione dopo il richiamo"));
    m_noteBloccate.insert(serieFat);
}

void MovimentiMagazzino::RivendicaOrdine(int serieOrd, int rigo, const QString &prodotto)
{
    // The order line is held until the commit and read again: another workstation's delivery of
    // it is waited for, and a line it delivered whole stops this registration instead of being
    // delivered twice. A write, as a SELECT ... WITH LOCK reports its conflict only while fetching.
    // The line is delivered against the open quantity the clerk saw: one delivered in part
    // elsewhere since no longer holds it. The document's own lines on one order line are one
    // claim of their sum: once claimed, the row is held, and what an earlier line of this
    // document delivered from it is no change made elsewhere.
    if (m_ordiniRivendicati.contains(serieOrd)) return;
    const std::optional<TabelleDocumento::OrdineRichiamato> visto = m_tabelle.Ordine(serieOrd);
    QString claim = QStringLiteral("UPDATE MAGAZZINO SET Seriemag = Seriemag WHERE Seriemag = ?");
    QVariantList parametri{serieOrd};
    if (visto) {
        claim += QStringLiteral(
            " AND ABS(COALESCE(Colli, 0) * COALESCE(Confezione, 0) - ?) < 0.00005"
            " AND ABS(COALESCE(ColliOmaggio, 0) * COALESCE(ConfezioneOmaggio, 0) - ?) < 0.00005");
        parametri << visto->quantita << visto->omaggio;
    }
    db::Claim(m_main, claim, parametri, 1,
              QStringLiteral("La riga d'ordine collegata al rigo %1 (%2) è già stata evasa, in tutto o in "
                             "parte, o eliminata da un'altra postazione: %3")
                  .arg(rigo)
                  .arg(prodotto)
                  .arg(visto && visto->carrello
                           ? QStringLiteral("aggiornare il carrello ed evadere di nuovo la riga.")
                           : QStringLiteral("eliminare il rigo e inserirlo di nuovo.")));
    m_ordiniRivendicati.insert(serieOrd);
}

void MovimentiMagazzino::Rivendica()
{
    m_noteBloccate.clear();
    m_ordiniRivendicati.clear();
    QSqlQuery righe = m_local.Run(
        QStringLiteral("SELECT Rigo, Prodotto, SerieOrd, SerieFat, BolleUnite FROM \"%1\" WHERE Visualizza "
                       "ORDER BY IdRiga")
            .arg(m_tabelle.NomeCopia(Copia::Mov)));
    while (db::Avanti(righe)) {
        const int serieOrd = righe.value(2).toInt();
        if (serieOrd > 0)
            RivendicaOrdine(serieOrd, righe.value(0).toInt(), ValueText(righe.value(1)).trimmed());
        QList<int> fatturate = BolleUnite(righe.value(4));
        fatturate.prepend(righe.value(3).toInt());
        for (int serieFat : std::as_const(fatturate))
            if (serieFat > 0) BloccaFatturata(serieFat);
    }
}

void MovimentiMagazzino::Linea(const Riga &r, const Testa &testa)
{
    const int deposito = r.V("MAGAZZINO").toInt();
    if (testa.registraMagazzino &&
        ValueText(Codice(QStringLiteral("SELECT Amministrativo FROM DEPOSITI WHERE Num_Mag = ?"), deposito))
                .trimmed() == QLatin1String("S")) {
        m_dialoghi.avviso(QStringLiteral("Non è possibile movimentare un magazzino di tipo amministrativo!"));
        throw db::Error(QStringLiteral("Deposito amministrativo sul rigo ") + QString::number(r.rigo));
    }

    const QString nuovo = ValueText(r.V("NUOVO")).trimmed();
    if (!nuovo.isEmpty() &&
        m_main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM LISTFOR WHERE Id_For = ? AND Cod_For = ?"),
                           {nuovo, testa.codice})
                .toInt() == 0) {
        // Recorded at once on the settings connection: the code stays when the registration fails.
        const int chiave = Dati->Puntatore(QStringLiteral("alternativi"), QStringLiteral("W"));
        Dati->AggiungiCodice(nuovo, r.articolo, chiave, r.confezione, testa.codice, testa.divisa);
    }

    const int seriemag = ScriviMovimento(r, testa);
    if (m_contesto.repartoModificabile && r.articolo != 0)
        m_main.ExecSQL(QStringLiteral("UPDATE ARTICOLI SET Cod_Rep = ? WHERE Cod_Art = ?"),
                       {r.V("COD_REP"), r.articolo});
    PrezzoAcquisto(r, testa);
    ListinoVendita(r, testa);
    Dettagli(r, seriemag);
    QList<int> fatturate = BolleUnite(r.V("BOLLEUNITE"));
    fatturate.prepend(r.V("SERIEFAT").toInt());
    for (int serieFat : std::as_const(fatturate)) {
        if (serieFat > 0) {
            BloccaFatturata(serieFat);
            m_main.ExecSQL(QStringLiteral("UPDATE FATTURE SET RiferimentoFattura = ? WHERE serieprima = ?"),
                           {m_contesto.serieprima, serieFat});
        }
    }
    Ordine(r, testa);
    Gruppo(r, testa);
}

namespace {

// The movement's columns, in the order both of its statements name them: those copied from the
// line as they are come in two runs, read from the line by their upper-case names.
const char *const kCopiatePrima[] = {
    "CodiceArticolo",  "CodiceProdotto",  "Colli", "Confezione", "ColliOmaggio", "ConfezioneOmaggio",
    "UnitarioIE",      "UnitarioIC",      "Sc1",   "Sc2",        "Sc3",          "Sc4",
    "ValoreOmaggioIE", "ValoreOmaggioIC", "Provv", "Extra",      "Cod_Iva",      "Cod_Rep",
    "Id_Mag",          "Magazzino"};
const char *const kCopiateDopo[] = {"SerieWeb", "IdWeb", "Cauzione", "Incassi", "Spese", "RaeeIE", "RaeeIC"};

// The texts every line's movement is written with, and the line's keys for the copied columns:
// the same for every line, made once instead of once a line.
struct TestiMovimento {
    QStringList chiaviPrima, chiaviDopo;
    QString chiaveDescrizione = QStringLiteral("DESCRIZIONE");
    QString chiaveFlagCauzione = QStringLiteral("FLAGCAUZIONE");
    QString aggiornamento;
    QStringList colonneInserite; // the key first, then the columns in the statements' order
};

const TestiMovimento &Movimento()
{
    static const TestiMovimento testi = [] {
        TestiMovimento t;
        QStringList nomi{QStringLiteral("serieprima"), QStringLiteral("Divisa")};
        for (const char *nome : kCopiatePrima) {
            nomi << QString::fromLatin1(nome);
            t.chiaviPrima << QString::fromLatin1(nome).toUpper();
        }
        nomi << QStringLiteral("Corrispondente") << QStringLiteral("RigoLibero");
        for (const char *nome : kCopiateDopo) {
            nomi << QString::fromLatin1(nome);
            t.chiaviDopo << QString::fromLatin1(nome).toUpper();
        }
        nomi << QStringLiteral("FlagCauzione") << QStringLiteral("Calcola");
        QStringList assegnati;
        for (const QString &nome : std::as_const(nomi))
            assegnati << nome + QStringLiteral(" = ?");
        t.aggiornamento = QStringLiteral("UPDATE MAGAZZINO SET %1 WHERE Seriemag = ?")
                              .arg(assegnati.join(QLatin1Char(',')));
        t.colonneInserite = QStringList{QStringLiteral("Seriemag")} + nomi;
        return t;
    }();
    return testi;
}

QList<int> ColonneMovimento(const RigheLette &linee)
{
    const TestiMovimento &testi = Movimento();
    QList<int> posizioni;
    for (const QString &nome : testi.chiaviPrima + QStringList{testi.chiaveDescrizione} + testi.chiaviDopo +
                                   QStringList{testi.chiaveFlagCauzione})
        posizioni.append(linee.colonne.value(nome, -1));
    return posizioni;
}

const QSet<QString> &ColonneRighe()
{
    static const QSet<QString> colonne = [] {
        const TestiMovimento &testi = Movimento();
        QSet<QString> nomi{testi.chiaveDescrizione, testi.chiaveFlagCauzione};
        for (const QString &nome : testi.chiaviPrima + testi.chiaviDopo)
            nomi.insert(nome);
        for (const char *nome : {"IDRIGA",
                                 "RIGO",
                                 "SERIEMAG",
                                 "CODICEARTICOLO",
                                 "CODICEPRODOTTO",
                                 "VISUALIZZA",
                                 "COLLI",
                                 "CONFEZIONE",
                                 "COLLIOMAGGIO",
                                 "CONFEZIONEOMAGGIO",
                                 "COD_IVA",
                                 "TOTALEAIE",
                                 "TOTALEFIE",
                                 "ID_MAG",
                                 "MAGAZZINO",
                                 "NUOVO",
                                 "COD_REP",
                                 "SERIEFAT",
                                 "BOLLEUNITE",
                                 "SERIEORD",
                                 "ALIQUOTA",
                                 "PRODOTTO",
                                 "SC1",
                                 "SC2",
                                 "SC3",
                                 "SC4",
                                 "SPESE",
                                 "ULTIMADATA",
                                 "ULTIMOPREZZO",
                                 "UNITARIOIC",
                                 "UNITARIOIE",
                                 "VALOREOMAGGIOIC",
                                 "VALOREOMAGGIOIE"})
            nomi.insert(QString::fromLatin1(nome));
        return nomi;
    }();
    return colonne;
}

QString LetturaCopia(db::Database &local, const QString &copia, const QSet<QString> &scelte)
{
    const QString nome = QStringLiteral("NAME");
    const RigheLette colonne =
        LeggiValori(local, QStringLiteral("PRAGMA table_info(\"%1\")").arg(copia), {}, {nome});
    QStringList lette;
    for (const QVariantList &riga : colonne.righe) {
        const QString colonna = colonne.Valore(riga, nome).toString();
        if (scelte.contains(colonna.toUpper())) lette << QLatin1Char('"') + colonna + QLatin1Char('"');
    }
    // A copy without any of them still gives its rows, as many as it has.
    return QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY IdRiga")
        .arg(lette.isEmpty() ? QStringLiteral("*") : lette.join(QLatin1Char(',')), copia);
}

const QSet<QString> &ColonneDettagli()
{
    static const QSet<QString> colonne = [] {
        QSet<QString> nomi;
        for (const char *nome : {"IDRIGA", "RIGO", "SERIEMAG", "SERIEDET", "VISUALIZZA", "COD_ALT", "COLLIN",
                                 "QUANTITA", "COLLIO", "OMAGGIO", "DETTAGLIO", "RIFERIMENTI", "SSCC"})
            nomi.insert(QString::fromLatin1(nome));
        return nomi;
    }();
    return colonne;
}

} // namespace

int MovimentiMagazzino::ScriviMovimento(const Riga &r, const Testa &testa)
{
    const TestiMovimento &testi = Movimento();
    const bool trasferimento = m_contesto.causaleMag == QLatin1String("Trasferimento");
    QVariantList valori;
    valori.reserve(2 + testi.chiaviPrima.size() + 2 + testi.chiaviDopo.size() + 2 + 1);
    // The line's columns in the order of the statements (see Movimento()), found where Esegui()
    // resolved them.
    auto colonna = m_colonneMovimento.cbegin();
    valori << m_contesto.serieprima << testa.divisa;
    for (qsizetype i = 0; i < testi.chiaviPrima.size(); ++i)
        valori << r.Alla(*colonna++);
    valori << (trasferimento ? testa.codMag : 0) << r.Alla(*colonna++);
    for (qsizetype i = 0; i < testi.chiaviDopo.size(); ++i)
        valori << r.Alla(*colonna++);
    valori << (m_contesto.gestioneCauzioni ? r.Alla(*colonna) : QVariant(QStringLiteral("N")))
           << (testa.registraMagazzino ? QStringLiteral("S") : QStringLiteral("N"));

    const int stored = std::abs(r.serieMag);
    if (stored != 0) {
        valori << stored;
        if (Scrivi(testi.aggiornamento, valori) == 1) return stored;
        valori.removeLast();
    }
    // A new line, or one whose stored movement is gone: a new movement with a new key.
    const int chiave = NuovaChiave();
    valori.prepend(chiave);
    InserisciMovimento(valori);
    m_chiaviRighe.insert(r.idRiga, chiave);
    return chiave;
}

namespace {

// Null as the driver writes it: no value, or an empty text, bytes or date that was never set.
bool Nullo(const QVariant &valore)
{
    if (valore.isNull()) return true;
    switch (valore.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(valore.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(valore.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(valore.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(valore.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(valore.constData())->isNull();
    default:
        return false;
    }
}

} // namespace

void MovimentiMagazzino::InserisciMovimento(const QVariantList &valori)
{
    // A new movement names only the columns given a value. MAGAZZINO gives no column a default
    // (a test of the schema holds it so), so one left out is null just as if it were written, and
    // every value sent costs the server time: a sale line leaves about half of them empty.
    const QStringList &colonne = Movimento().colonneInserite;
    static_assert(sizeof(quint64) * 8 >= std::size(kCopiatePrima) + std::size(kCopiateDopo) + 7);
    Q_ASSERT(valori.size() == colonne.size());
    quint64 presenti = 0;
    QVariantList dati;
    dati.reserve(valori.size());
    for (qsizetype i = 0; i < valori.size(); ++i) {
        if (Nullo(valori.at(i))) continue;
        presenti |= quint64(1) << i;
        dati.append(valori.at(i));
    }
    auto testo = m_inserimenti.constFind(presenti);
    if (testo == m_inserimenti.cend()) {
        QStringList nomi;
        for (qsizetype i = 0; i < colonne.size(); ++i)
            if (presenti & (quint64(1) << i)) nomi << colonne.at(i);
        testo = m_inserimenti.insert(
            presenti, QStringLiteral("INSERT INTO MAGAZZINO (%1) VALUES (%2)")
                          .arg(nomi.join(QLatin1Char(',')),
                               QStringList(nomi.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    }
    Scrivi(*testo, dati);
}

void MovimentiMagazzino::PrezzoAcquisto(const Riga &r, const Testa &testa)
{
    if (r.articolo <= 0 || r.idMag.isEmpty()) return;
    if (ValueText(Codice(QStringLiteral("SELECT Aggiorna FROM CODMAG WHERE id_mag = ?"), r.idMag))
                .trimmed() != QLatin1String("S") ||
        testa.aggiornaPrezziBloccato)
        return;
    const QDate ultima = r.V("ULTIMADATA").toDate();
    if (m_chiedi && ultima.isValid() && ultima >= testa.dataMovimento) {
        m_aggiorna = m_dialoghi.domanda(QStringLiteral(
            "Vuoi aggiornare i prezzi del listino acquisto degli articoli presenti in questo documento?"));
        m_chiedi = false;
    }
    if (!m_aggiorna) return;
    const Piegatura p =
        PiegaSconti(r.F("UNITARIOIE"), r.F("UNITARIOIC"), r.F("SC1"), r.F("SC2"), r.F("SC3"), r.F("SC4"));
    const double spese =
        PercentualeSpese(r.F("SPESE"), testa.spesa, testa.lordo, testa.scMerce, testa.scCassa);
    const double tq = r.totaleQuantita;
    m_main.ExecSQL(QStringLiteral("EXECUTE PROCEDURE MODLISTACQ(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {r.articolo, testa.codice, p.pie, p.pic,
                    testa.data.isValid() ? QVariant(QDateTime(testa.data, QTime(0, 0))) : QVariant(),
                    testa.divisa, spese, p.s1, p.s2, tq == 0 ? 0.0 : r.F("VALOREOMAGGIOIE") / tq,
                    tq == 0 ? 0.0 : r.F("VALOREOMAGGIOIC") / tq, r.quantitaOmaggio, r.quantita,
                    testa.codice == testa.gruppo && testa.codice != 0 ? QStringLiteral("Gruppo")
                                                                      : QStringLiteral("<Standard>")});
}

void MovimentiMagazzino::ListinoVendita(const Riga &r, const Testa &testa)
{
    QString &modo = m_contesto.modoAggiornaListini;
    if (r.articolo <= 0 || r.idMag.isEmpty() || modo == QLatin1String("Ignora") || m_contesto.bloccoListini ||
        r.totaleQuantita <= 0 || r.importoIE == 0)
        return;
    if (ValueText(Codice(QStringLiteral("SELECT Aggiorna2 FROM CODMAG WHERE id_mag = ?"), r.idMag))
            .trimmed() != QLatin1String("S"))
        return;
    const double costo = r.importoIE / r.totaleQuantita;
    if (Uguali(r.F("ULTIMOPREZZO"), costo) && !app::SettingYes(QStringLiteral("FORZAVARIAZIONE"))) return;

    RigaListinoVendita riga;
    riga.ingressi.codArt = r.articolo;
    riga.ingressi.codAlt = r.prodotto;
    riga.ingressi.aliquotaIva = r.V("ALIQUOTA").toInt();
    riga.ingressi.ultimoCosto = Money::FromDouble(r.F("ULTIMOPREZZO"));
    riga.ingressi.valoreAcquisto = Money::FromDouble(r.importoIE);
    riga.ingressi.quantitaAcquisto = r.totaleQuantita;
    riga.ingressi.percSpese = Money::FromDouble(
        PercentualeSpese(r.F("SPESE"), testa.spesa, testa.lordo, testa.scMerce, testa.scCassa));
    riga.ingressi.divisa = testa.divisa;
    // "Interno" is the article's own code, also on a purchase whose lines show the supplier's.
    riga.codice =
        ValueText(Codice(QStringLiteral("SELECT ID_ART FROM ARTICOLI WHERE COD_ART = ?"), r.articolo))
            .trimmed();
    riga.descrizione = ValueText(r.V("DESCRIZIONE")).trimmed();
    riga.formatoPrezzo = m_contesto.formatoPrezzo;
    m_offerti << riga;

    // "&Precedente" offers the form again for the lines before, as often as the user goes back;
    // the movements are written once whatever the user does here.
    for (qsizetype i = m_offerti.size() - 1; i < m_offerti.size();) {
        if (modo == QLatin1String("Ignora")) return;
        if (modo == QLatin1String("Tutti")) {
            masterdata::AggiornaListino logica;
            logica.ingressi = m_offerti[i].ingressi;
            logica.FiltraArticolo();
            logica.Prepara();
            logica.EseguiVariazione();
            ++i;
            continue;
        }
        if (!MostraListinoVendita) throw db::Error(QStringLiteral("Aggiornamento listini non disponibile"));
        const EsitoListinoVendita esito = MostraListinoVendita(m_offerti[i]);
        modo = esito.esito;
        if (modo == QLatin1String("Stop")) throw RegistrazioneInterrotta();
        // The prices written for this line rest on its new cost already: offered again after
        // "&Precedente", they are proposed as they stand instead of being marked up once more.
        if (esito.accettato)
            m_offerti[i].ingressi.ultimoCosto = Money::FromDouble(
                m_offerti[i].ingressi.valoreAcquisto.ToDouble() / m_offerti[i].ingressi.quantitaAcquisto);
        if (esito.precedente && i > 0) {
            --i;
            continue;
        }
        // "Accetta &Tutti" applied this line in the form already; the lines after it that were
        // offered before (the user went back) are applied by the loop without showing the form.
        ++i;
    }
}

void MovimentiMagazzino::Dettagli(const Riga &r, int seriemag)
{
    const bool conDettagli =
        r.articolo != 0 && ValueText(Codice(kDettagliArticolo, r.articolo)).trimmed() == QLatin1String("S");
    const int stored = std::abs(r.serieMag);
    // A detail belongs to its line by Rigo, or by the line's stored movement; they are taken in
    // the order of the details copy.
    QList<int> propri = m_dettagliPerRigo.values(r.rigo);
    if (stored > 0) propri += m_dettagliPerMovimento.values(stored);
    std::sort(propri.begin(), propri.end());
    propri.erase(std::unique(propri.begin(), propri.end()), propri.end());
    for (int indice : std::as_const(propri)) {
        const QVariantList &d = m_dettagli.righe.at(indice);
        const auto v = [&](NomeColonna nome) { return m_dettagli.Valore(d, nome); };
        const int idRiga = v("IDRIGA").toInt();
        const int seriedet = v("SERIEDET").toInt();
        if (!v("VISUALIZZA").toBool() || !conDettagli) {
            if (seriedet > 0) {
                Scrivi(QStringLiteral("DELETE FROM DETTAGLI WHERE Seriedet = ?"), {seriedet});
                m_dettagliEliminati.insert(idRiga);
            }
            continue;
        }
        const QVariantList valori{
            v("COD_ALT"), m_contesto.serieprima, seriemag,       v("COLLIN"),      v("QUANTITA"),
            v("COLLIO"),  v("OMAGGIO"),          v("DETTAGLIO"), v("RIFERIMENTI"), v("SSCC")};
        if (seriedet != 0) {
            QVariantList parametri = valori;
            parametri << std::abs(seriedet);
            if (Scrivi(QStringLiteral("UPDATE DETTAGLI SET Cod_Alt = ?, serieprima = ?, seriemag = ?, "
                                      "collin = ?, quantita = ?, collio = ?, omaggio = ?, Dettaglio = ?, "
                                      "Riferimenti = ?, SSCC = ? WHERE Seriedet = ?"),
                       parametri) == 1) {
                m_movDettagli.insert(idRiga, seriemag);
                continue;
            }
        }
        const int chiave =
            Valore(QStringLiteral("INSERT INTO DETTAGLI (Cod_Alt, serieprima, seriemag, collin, quantita, "
                                  "collio, omaggio, Dettaglio, Riferimenti, SSCC) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING Seriedet"),
                   valori)
                .toInt();
        m_chiaviDettagli.insert(idRiga, chiave);
        m_movDettagli.insert(idRiga, seriemag);
    }
}

void MovimentiMagazzino::BloccoDifferenze(const Riga &r, const Testa &testa, double previsto,
                                          double applicato, double quantita)
{
    m_differenze += QStringLiteral("Codice      ") + ValueText(r.V("PRODOTTO")).trimmed() + kCrLf;
    m_differenze += QStringLiteral("Descrizione ") + ValueText(r.V("DESCRIZIONE")).trimmed() + kCrLf;
    m_differenze += kTrattini + kCrLf;
    m_differenze += QStringLiteral("Condizioni previste: Prezzo Netto in ") + testa.divisa +
                    QLatin1Char(' ') + FormatFloat(m_contesto.formatoPrezzo, previsto) +
                    QStringLiteral("    applicato: ") + testa.divisa + QLatin1Char(' ') +
                    FormatFloat(m_contesto.formatoPrezzo, applicato) +
                    QStringLiteral("      Quantità Evasa: ") +
                    FormatFloat(QStringLiteral("######0.00"), quantita) + kCrLf;
    m_differenze += QStringLiteral("Differenza in ") + testa.divisa + QStringLiteral(": ") +
                    FormatFloat(QStringLiteral("######0.00"), (applicato - previsto) * quantita) + kCrLf;
    m_differenze += kCrLf;
}

void MovimentiMagazzino::Ordine(const Riga &r, const Testa &testa)
{
    const int serieOrd = r.V("SERIEORD").toInt();
    if (serieOrd <= 0) return;
    RivendicaOrdine(serieOrd, r.rigo, ValueText(r.V("PRODOTTO")).trimmed());
    const auto ordine =
        LeggiRiga(m_main, QStringLiteral("SELECT * FROM MAGAZZINO WHERE Seriemag = ?"), {serieOrd});
    if (!ordine) return;
    const auto o = [&](const char *nome) { return ordine->value(QLatin1String(nome)).toDouble(); };
    const double ordinato = o("COLLI") * o("CONFEZIONE");
    const double ordinatoOmaggio = o("COLLIOMAGGIO") * o("CONFEZIONEOMAGGIO");
    const double divisore = ordinatoOmaggio + ordinato;
    const double previsto = divisore == 0
                                ? 0
                                : (o("UNITARIOIE") * ordinato * (100 - o("SC1")) / 100 * (100 - o("SC2")) /
                                       100 * (100 - o("SC3")) / 100 * (100 - o("SC4")) / 100 -
                                   o("VALOREOMAGGIOIE")) /
                                      divisore;
    const double applicato = r.totaleQuantita == 0 ? 0 : r.importoIE / r.totaleQuantita;
    const double quantita = r.totaleQuantita;
    if (!Uguali(previsto, applicato)) BloccoDifferenze(r, testa, previsto, applicato, quantita);
    const int serieprimaOrdine = ordine->value(QStringLiteral("SERIEPRIMA")).toInt();
    m_righeEvase << r.idRiga;
    if (!m_ordini.contains(serieprimaOrdine)) m_ordini << serieprimaOrdine;
    m_impatto += Money::FromDouble((applicato - previsto) * quantita).ToDouble();

    const double restoCaricato = ordinato - r.quantita;
    const double restoOmaggio = ordinatoOmaggio - r.quantitaOmaggio;
    if (restoCaricato + restoOmaggio > 0) {
        m_main.ExecSQL(QStringLiteral("UPDATE MAGAZZINO SET Colli = ?, Confezione = ?, ColliOmaggio = ?, "
                                      "ConfezioneOmaggio = ?, Evaso = ?, RifDoc = ? WHERE Seriemag = ?"),
                       {restoCaricato > 0 ? 1 : 0, restoCaricato > 0 ? restoCaricato : 0.0,
                        restoOmaggio > 0 ? 1 : 0, restoOmaggio > 0 ? restoOmaggio : 0.0, quantita,
                        m_contesto.serieprima, serieOrd});
    } else {
        EliminaMovimento(serieOrd);
    }

    // Held too: two workstations delivering the order's last two lines would each count the
    // other's line as still there, and the emptied order would stay.
    m_main.ExecSQL(QStringLiteral("UPDATE FATTURE SET serieprima = serieprima WHERE serieprima = ?"),
                   {serieprimaOrdine});
    const auto fattura = LeggiRiga(
        m_main, QStringLiteral("SELECT NumDoc, DataDoc, Inoltrato FROM FATTURE WHERE serieprima = ?"),
        {serieprimaOrdine});
    if (!fattura) return;
    if ((testa.vendita && previsto > applicato + 0.00005) ||
        (testa.acquisto && applicato > previsto + 0.00005))
        m_differenze += QStringLiteral("Rif. Ordine nr. ") +
                        ValueText(fattura->value(QStringLiteral("NUMDOC"))).trimmed() +
                        QStringLiteral(" del ") + DayText(fattura->value(QStringLiteral("DATADOC"))) + kCrLf +
                        kCrLf;
    const bool aperto =
        m_main
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM MAGAZZINO WHERE serieprima = ?"),
                         {serieprimaOrdine})
            .toInt() > 0;
    if (aperto) {
        const QString stato = ValueText(fattura->value(QStringLiteral("INOLTRATO"))).trimmed();
        QString nuovo = stato.isEmpty() || stato == QLatin1String("S") ? QStringLiteral("R") : stato;
        if (testa.acquisto && testa.ordine != QLatin1String("S")) nuovo = QStringLiteral("N");
        m_main.ExecSQL(
            QStringLiteral("UPDATE FATTURE SET Inoltrato = ?, RiferimentoBolle = ? WHERE serieprima = ?"),
            {nuovo, QString::number(m_contesto.serieprima), serieprimaOrdine});
        return;
    }
    // The order is complete: its header goes, with its journal line and, when nothing else
    // refers to it, its registration.
    const QVariant protocollo = m_main.SelectValue(
        QStringLiteral("SELECT FIRST 1 Protocollo FROM PRIMANOTA WHERE serieprima = ?"), {serieprimaOrdine});
    app::cancellazioni::PrimaDiEliminare(m_main, QStringLiteral("FATTURE"), serieprimaOrdine);
    m_main.ExecSQL(QStringLiteral("DELETE FROM FATTURE WHERE serieprima = ?"), {serieprimaOrdine});
    m_main.ExecSQL(QStringLiteral("DELETE FROM PRIMANOTA WHERE serieprima = ?"), {serieprimaOrdine});
    if (!protocollo.isNull() &&
        m_main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM PRIMANOTA WHERE Protocollo = ?"),
                           {protocollo})
                .toInt() == 0)
        m_main.ExecSQL(QStringLiteral("DELETE FROM REGISTRO WHERE protocollo = ?"), {protocollo});
}

void MovimentiMagazzino::Gruppo(const Riga &r, const Testa &testa)
{
    if (testa.codice == 0 || testa.codice != testa.gruppo || r.articolo <= 0 || !testa.acquisto) return;
    const double ufficiale = m_prezzi->Ufficiale(r.articolo, testa.data);
    const double applicato = r.totaleQuantita == 0 ? 0 : r.importoIE / r.totaleQuantita;
    m_impatto += Money::FromDouble((applicato - ufficiale) * r.totaleQuantita).ToDouble();
    if (!Uguali(applicato, ufficiale)) BloccoDifferenze(r, testa, ufficiale, applicato, r.totaleQuantita);
}

void MovimentiMagazzino::AggiungiMemo(int serieprima, const QString &testo)
{
    const QString sql =
        QStringLiteral("UPDATE FATTURE SET Memo = COALESCE(Memo, '') || ? WHERE serieprima = ?");
    try {
        m_main.ExecSQL(sql, {testo, serieprima});
    } catch (const db::Error &error) {
        // A stored memo that cannot be written is repaired once, then written again.
        qWarning().noquote() << "Memo del documento" << serieprima << "non aggiornato:" << error.what();
        Dati->CorreggiMemo(serieprima);
        m_main.ExecSQL(sql, {testo, serieprima});
    }
}

void MovimentiMagazzino::MemoFinali(const Testa &testa)
{
    if (!m_differenze.isEmpty() && app::SettingYes(QStringLiteral("DIFFERENZEORDINE"))) {
        const QString testo = m_differenze + kCrLf + kCrLf + QStringLiteral("IMPATTO ECONOMICO") + kCrLf +
                              kTrattini + kCrLf + testa.divisa + QLatin1Char(' ') +
                              FormatFloat(m_contesto.formatoDisplay, m_impatto) + kCrLf;
        AggiungiMemo(m_contesto.serieprima, testo);
    }
    const QDateTime adesso = QDateTime::currentDateTime();
    for (int ordine : std::as_const(m_ordini)) {
        if (m_main.SelectValue(QStringLiteral("SELECT COUNT(*) FROM FATTURE WHERE serieprima = ?"), {ordine})
                .toInt() == 0)
            continue;
        AggiungiMemo(ordine, QStringLiteral("Lavorato il ") + ValueText(adesso.date()) +
                                 QStringLiteral(" alle ore ") +
                                 adesso.time().toString(QStringLiteral("hh:mm")) + kCrLf);
    }
}

// ---------------------------------------------------------------------------------------------
// After the transaction

void MovimentiMagazzino::Conferma()
{
    m_rettifiche.clear();
    const QString righe = m_tabelle.NomeCopia(Copia::Mov);
    const QString dettagli = m_tabelle.NomeCopia(Copia::Det);
    // Joins the registration's own local transaction when it holds one.
    {
        db::Transaction transazione(m_local);
        IstruzioniPreparate locali(m_local);
        // The texts are made once for all the lines.
        const QString chiaveRiga =
            QStringLiteral("UPDATE \"%1\" SET SerieMag = ? WHERE IdRiga = ?").arg(righe);
        const QString movimentoDettaglio =
            QStringLiteral("UPDATE \"%1\" SET Seriemag = ?, Serieprima = ? WHERE IdRiga = ?").arg(dettagli);
        const QString nuovoDettaglio =
            QStringLiteral("UPDATE \"%1\" SET Seriemag = ?, Serieprima = ?, Seriedet = ? WHERE IdRiga = ?")
                .arg(dettagli);
        const QString chiaveDettaglio =
            QStringLiteral("UPDATE \"%1\" SET Seriedet = ? WHERE IdRiga = ?").arg(dettagli);
        for (auto it = m_chiaviRighe.cbegin(); it != m_chiaviRighe.cend(); ++it)
            locali.ExecSQL(chiaveRiga, {-it.value(), it.key()});
        // A new detail takes its movement and its own key in one write.
        for (auto it = m_movDettagli.cbegin(); it != m_movDettagli.cend(); ++it) {
            const auto chiave = m_chiaviDettagli.constFind(it.key());
            if (chiave != m_chiaviDettagli.cend())
                locali.ExecSQL(nuovoDettaglio, {it.value(), m_contesto.serieprima, chiave.value(), it.key()});
            else
                locali.ExecSQL(movimentoDettaglio, {it.value(), m_contesto.serieprima, it.key()});
        }
        for (auto it = m_chiaviDettagli.cbegin(); it != m_chiaviDettagli.cend(); ++it)
            if (!m_movDettagli.contains(it.key())) locali.ExecSQL(chiaveDettaglio, {it.value(), it.key()});
        // An order line is fulfilled once: a later registration of the same lines leaves it alone.
        for (int idRiga : std::as_const(m_righeEvase))
            locali.ExecSQL(QStringLiteral("UPDATE \"%1\" SET SerieOrd = 0 WHERE IdRiga = ?").arg(righe),
                           {idRiga});
        for (int idRiga : std::as_const(m_dettagliEliminati))
            locali.ExecSQL(QStringLiteral("UPDATE \"%1\" SET Seriedet = 0 WHERE IdRiga = ?").arg(dettagli),
                           {idRiga});
        transazione.Commit();
    }
    m_chiaviRighe.clear();
    m_chiaviDettagli.clear();
    m_movDettagli.clear();
    m_dettagliEliminati.clear();
    m_righeEvase.clear();
    if (m_tabelle.Mov->Active()) m_tabelle.Mov->Refresh();
    if (m_tabelle.Det->Active()) m_tabelle.Det->Refresh();
}

void CollegaMagazzino(Registrazione &registrazione, MovimentiMagazzino &magazzino, bool rettifica)
{
    registrazione.RivendicaMagazzino = [&registrazione, &magazzino] {
        // A document registered again is its own: the notes it invoiced stay its own.
        magazzino.Contesto().serieprima = registrazione.Serieprima();
        magazzino.Rivendica();
    };
    registrazione.ParteMagazzino = [&registrazione, &magazzino, rettifica] {
        magazzino.Contesto().serieprima = registrazione.Serieprima();
        magazzino.Contesto().modello = registrazione.ModelloLetto();
        const QPair<int, int> chiavi = registrazione.ChiaviMagazzino();
        magazzino.UsaChiavi(chiavi.first, chiavi.second);
        if (rettifica) magazzino.RicalcolaGiacenza();
        magazzino.Esegui();
    };
    // A stock adjustment decides which lines move only inside the stage.
    if (!rettifica) registrazione.NuoveChiaviMagazzino = [&magazzino] { return magazzino.NuoveChiavi(); };
    registrazione.DopoCommit = [&magazzino] { magazzino.Conferma(); };
    registrazione.DopoAnnullamento = [&magazzino] { magazzino.Annulla(); };
}

} // namespace documents
