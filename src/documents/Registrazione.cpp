#include "documents/Registrazione.h"

#include "app/Contesa.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "documents/Contatori.h"
#include "documents/Contropartite.h"
#include "documents/Modello.h"
#include "documents/Riprendi.h"
#include "documents/Tabelle.h"
#include "documents/Testata.h"
#include "platform/core/Money.h"
#include "platform/core/OraDelGiorno.h"
#include "platform/core/ValueText.h"
#include "platform/db/Avanti.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/UncertainCommit.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

#include <algorithm>
#include <stdexcept>

namespace documents {

const QString kFaseProgressivo = QStringLiteral("del progressivo documento");
const QString kFaseContabile = QStringLiteral("contabile del documento");
const QString kFaseContropartite = QStringLiteral("delle contropartite contabili");
const QString kFaseMagazzino = QStringLiteral("dei movimenti di magazzino");

const QString kDocumentoModificato = QStringLiteral(
    "Il documento è stato modificato da un'altra postazione: ricaricarlo e ripetere la registrazione.");

QString VersioneDocumento(db::Database &main, int serieprima)
{
    // The server gives every row the number of the transaction that wrote its current version:
    // whoever rewrites the header, its registration or a stock line, or adds or removes a line,
    // changes these numbers. One short statement, where reading every column of the rows would
    // cost a registration a tenth of its time.
    QSqlQuery q = main.Run(
        QStringLiteral(
            "SELECT CAST(NULL AS INTEGER), f.RDB$RECORD_VERSION, r.RDB$RECORD_VERSION FROM FATTURE f "
            "JOIN REGISTRO r ON r.protocollo = f.protocollo WHERE f.serieprima = ? "
            "UNION ALL SELECT m.Seriemag, m.RDB$RECORD_VERSION, 0 FROM MAGAZZINO m "
            "WHERE m.serieprima = ? ORDER BY 1 NULLS FIRST"),
        {serieprima, serieprima});
    QCryptographicHash digest(QCryptographicHash::Sha1);
    bool trovato = false;
    while (db::Avanti(q)) {
        // The header's row comes first; without it there is no document.
        if (!trovato && !q.value(0).isNull()) break;
        trovato = true;
        for (int i = 0; i < 3; ++i) {
            digest.addData(q.value(i).toString().toUtf8());
            digest.addData(QByteArrayLiteral("\x1f"));
        }
    }
    q.finish();
    if (!trovato) return {};
    return QString::fromLatin1(digest.result().toHex());
}

QString MessaggioFase(const QString &fase)
{
    return QStringLiteral("Errore durante la registrazione ") + fase +
           QStringLiteral(". Operazione Annullata!");
}

ScrittureLocali::ScrittureLocali(db::Database &local) : m_transazione(local) {}

ScrittureLocali::~ScrittureLocali()
{
    try {
        Chiudi();
    } catch (const std::exception &error) {
        qWarning().noquote() << "Tabelle di lavoro non salvate:" << error.what();
    }
}

void ScrittureLocali::Chiudi()
{
    m_transazione.Commit();
}

IstruzioniPreparate::IstruzioniPreparate(db::Database &database) : m_database(database) {}

// The connection keeps these statements prepared from one registration to the next.
int IstruzioniPreparate::ExecSQL(const QString &sql, const QVariantList &params)
{
    return m_database.ExecSQL(sql, params);
}

QVariant IstruzioniPreparate::SelectValue(const QString &sql, const QVariantList &params)
{
    return m_database.SelectValue(sql, params);
}

QList<QVariantList> IstruzioniPreparate::SelectRows(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = m_database.Run(sql, params, true);
    QList<QVariantList> righe;
    // The driver describes the result anew at each call of record(): once is enough.
    const int colonne = query.record().count();
    while (db::Avanti(query)) {
        QVariantList valori;
        valori.reserve(colonne);
        for (int i = 0; i < colonne; ++i)
            valori.append(query.value(i));
        righe.append(valori);
    }
    query.finish();
    return righe;
}

namespace {

Money M(double value)
{
    return Money::FromDouble(value);
}

QString SN(bool flag)
{
    return flag ? QStringLiteral("S") : QStringLiteral("N");
}

// A re-registration that found the stored document rewritten since its reload.
class DocumentoModificato : public db::Error {
public:
    DocumentoModificato() : db::Error(kDocumentoModificato) {}
};

// The number of a document another registration of this model, series and year already claimed:
// running again would find it claimed again.
class NumeroInArchivio : public db::Error {
public:
    NumeroInArchivio() : db::Error(kDocumentoInArchivio) {}
};

// A failure that a concurrent writer caused: the whole transaction can run again, `tentativi`
// being the runs again so far.
bool Conflitto(const db::Error &error, int tentativi)
{
    // A duplicate can be a conflict too: two workstations inserting the same new row, the later
    // one finding it only when it runs again. One that stays through a few runs is no race.
    return app::Conteso(error) || (error.Fault() == db::ServerFault::Duplicate && tentativi < 4);
}

// The form converts the subject's whole credit at once, the walk each item: what they differ by
// in rounding is no credit used elsewhere.
constexpr Money kScartoCrediti = Money::FromUnits(50);

// A credit item changed or used by another workstation since it was read: the transaction
// runs again and reads the items afresh.
void Usata(int righe)
{
    if (righe != 1)
        throw db::Error(QStringLiteral("Credito del soggetto modificato da un'altra postazione"),
                        db::ServerFault::Conflict);
}

// The side a posting line is written on: a negative movement goes to the other side.
QString SegnoScritto(const RigaContropartita &r)
{
    if (r.movimento >= 0) return r.segno;
    return r.segno == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
}

QVariant NullSeVuoto(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? QVariant() : value;
}

} // namespace

Registrazione::Registrazione(TabelleDocumento &tabelle, StatoRegistrazione &stato,
                             DialoghiRegistrazione dialoghi)
    : m_tabelle(tabelle), m_stato(stato), m_dialoghi(std::move(dialoghi)), m_main(*Dati->Database2),
      m_local(*Dati->Database3)
{
}

// ---------------------------------------------------------------------------------------------
// Checks

bool Registrazione::Controlla()
{
    m_contropartiteControllate = false;
    m_righeIvaCalcolate.reset();
    db::Table &testa = *m_tabelle.Int;
    const auto f = [&](const char *nome) -> db::Field & { return testa.FieldByName(QLatin1String(nome)); };
    const bool trasferimento = m_stato.causaleMag == QLatin1String("Trasferimento");

    TDati::RefreshQuery(Dati->Depositi);
    if (trasferimento) {
        const QVariant amministrativo =
            m_main.SelectValue(QStringLiteral("SELECT Amministrativo FROM DEPOSITI WHERE Num_Mag = ?"),
                               {f("CodMag").AsInteger()});
        if (amministrativo.toString().trimmed() == QLatin1String("S")) {
            m_dialoghi.avviso(
                QStringLiteral("Non è possibile movimentare un magazzino di tipo amministrativo!"));
            return false;
        }
    }
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    if (!m_stato.paginaIntestazione) f("Codice").SetAsInteger(0);
    testa.Post();

    m_modello = f("Documento").AsString();
    m_modelloLetto = Modello::Leggi(m_modello);
    const Modello *modello = ModelloLetto();
    const bool vendita = m_stato.arkRif == QLatin1String("Clienti");
    const QString tipo = f("Tipo").AsString();

    if (app::SettingYes(QStringLiteral("PREZZINULLI")) &&
        (tipo == QLatin1String("AutoFattura") || tipo == QLatin1String("Fattura")) && vendita) {
        QSqlQuery nulli = m_local.Run(
            QStringLiteral(
                "SELECT Cod_Iva FROM \"%1\" WHERE UnitarioIE = 0 AND CodiceArticolo <> 0 AND Visualizza "
                "ORDER BY Rigo")
                .arg(m_tabelle.NomeCopia(Copia::Mov)));
        while (db::Avanti(nulli)) {
            const QVariant flag = m_main.SelectValue(
                QStringLiteral("SELECT FLAGOMAGGIO FROM IVA WHERE COD_IVA = ?"), {nulli.value(0).toInt()});
            if (flag.toString().trimmed() != QLatin1String("S"))
                throw db::Error(QStringLiteral("Presenza di prezzi nulli nella distinta!"));
        }
    }

    // Automatic totals are switched on for the registration.
    Totali totali(m_tabelle, m_local, m_main);
    StatoTotali st;
    st.opzioni = m_stato.opzioni;
    st.nuovoDocumento = m_stato.serieprimaDocumento == 0;
    st.gestioneRaee = m_stato.gestioneRaee;
    st.nonModificareScadenze = m_stato.nonModificareScadenze;
    st.trasportoVisibile = m_stato.trasportoVisibile;
    st.aliquotaIvaStandard = m_stato.aliquotaIvaStandard;
    totali.CalcDoc(st);
    testa.Post();
    m_codiciIva = totali.CodiciIva();
    m_righeIvaCalcolate = totali.RigheIvaCalcolate();
    m_stato.referenze = st.referenze;
    m_stato.magazzinoRiferimento = st.magazzinoRiferimento;
    m_stato.righeInternet = m_stato.righeInternet || st.righeInternet;

    if (!modello) throw db::Error(QStringLiteral("Il modello del documento non è valido!"));
    if (m_stato.ivaSospesaVisibile) {
        // The postings are prepared once here, so that a journal that would not balance is
        // refused with its reason before anything is asked or taken.
        ControllaCodiciIva(m_tabelle, m_local, m_codiciIva, m_stato.aliquotaIvaStandard, m_stato.gestioneRaee,
                           m_stato.opzioni.decimali);
        PreparaContropartite();
        m_contropartiteControllate = true;
    } else {
        ControllaPrestazione(m_tabelle, m_codiciIva, m_stato.aliquotaIvaStandard, m_stato.opzioni.decimali);
    }

    // Subject of the document.
    const QString tabellaSoggetti = vendita ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI");
    QSqlQuery soggetto = m_main.Run(
        // Suppliers keep no privacy consent.
        QStringLiteral("SELECT Divisa, Dare, %2 FROM %1 WHERE Cod_Cli = ?")
            .arg(tabellaSoggetti,
                 vendita ? QStringLiteral("CONSENSO") : QStringLiteral("CAST(NULL AS VARCHAR(1))")),
        {f("Codice").AsInteger()});
    const bool trovato = db::Avanti(soggetto);
    const QString divisaSoggetto = trovato ? soggetto.value(0).toString().trimmed() : QString();
    const double dare = trovato ? soggetto.value(1).toDouble() : 0;
    const bool consenso = trovato && soggetto.value(2).toString().trimmed() == QLatin1String("S");
    soggetto.finish();

    const QString divisaDoc = f("Divisa").AsString().trimmed();
    if (modello->Si("AVVISOECCEDENZA") && !f("Codice").IsNull() && dare > 0) {
        const Money fido = M(divisaSoggetto.isEmpty() ? dare : Dati->Cambia(divisaSoggetto, divisaDoc, dare));
        const int mastro =
            m_main
                .SelectValue(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? "
                                            "ORDER BY Cod_Mas"),
                             {m_stato.arkRif})
                .toInt();
        const double saldo =
            m_main
                .SelectValue(QStringLiteral("SELECT SALDO FROM SALDOCONTO(?, ?, ?)"),
                             {mastro, f("Codice").AsInteger(), QDateTime(f("Data").AsDate(), {})})
                .toDouble();
        const QString divisa = app::Setting(QStringLiteral("DIVISA")).trimmed();
        Money bilancio =
            M(divisa.isEmpty() || divisaDoc.isEmpty() ? saldo : Dati->Cambia(divisa, divisaDoc, saldo));
        if (vendita) bilancio = -bilancio;
        const Money margine = fido - bilancio - f("Totale").AsMoney();
        if (margine < Money()) {
            const QString testo = QStringLiteral("Con questo documento si eccede di ") + divisaDoc +
                                  QLatin1Char(' ') + (-margine).ToString(m_stato.opzioni.decimali) +
                                  QStringLiteral(" il fido accordato. Sei sicuro di voler procedere?");
            if (!m_dialoghi.domanda(testo)) return false;
        }
    }
    if (f("Acconto").AsFloat() != 0 && app::SettingValue(QStringLiteral("SOTTO_DISP")).isNull())
        throw db::Error(QStringLiteral("Il sottoconto pagamenti default non è stato definito!"));
    if (m_stato.pannelloPagamento && f("Totale").AsMoney() < f("Acconto").AsMoney())
        throw db::Error(QStringLiteral("L'importo dell'acconto è maggiore del totale documento!"));
    if (f("Acconto").AsMoney() < Money())
        throw db::Error(QStringLiteral("L'importo dell'acconto non può essere negativo!"));
    // The carrier's delivery list selects and prints deliveries by their time of the day.
    if (const QString ora = f("OraTrasporto").AsString(); !OraVuota(ora) && !MinutiDelGiorno(ora))
        throw db::Error(
            QStringLiteral("L'ora del trasporto %1 non è un'ora del giorno (hh.mm)!").arg(ora.trimmed()));
    if (f("Numero").IsNull()) throw db::Error(QStringLiteral("Numero documento mancante!"));
    if (trasferimento && f("CodMag").AsInteger() == 0)
        throw db::Error(
            QStringLiteral("Il codice del magazzino di riferimento del nominativo non è stato definito!"));
    if (f("TrasportoMezzo").AsString() == QLatin1String("Vettore") && f("Vettore").IsNull())
        throw db::Error(QStringLiteral("Il vettore del documento non è stato inserito!"));
    // The header shows the VAT number, or the tax code of a subject without one: either will do.
    if (m_stato.ivaSospesaVisibile && f("PartitaIva").AsString().trimmed().isEmpty() &&
        f("CodiceFiscale").AsString().trimmed().isEmpty() && modello->Si("CONTROLLOIVA"))
        throw db::Error(QStringLiteral("Non è stata rilevata la Partita Iva nè il Codice Fiscale!"));
    if (m_stato.referenze == 0 && m_stato.grigliaVisibile)
        throw db::Error(QStringLiteral("Nessun rigo inserito in distinta!"));
    // The CMR takes its number from the counter the settings name: without it the registration
    // could only fail half-way, so the clerk reads which setting is missing before anything.
    if (modello->Si("CMR") && f("Cmr").AsInteger() == 0) {
        const QString progressivo = app::Setting(QStringLiteral("PROGRESSIVOCMR")).trimmed();
        if (progressivo.isEmpty())
            throw db::Error(QStringLiteral(
                "Il \"Progressivo Mod. CMR\" non è stato indicato nella configurazione: il numero del CMR "
                "non può essere assegnato!"));
        if (m_main
                .SelectValue(QStringLiteral("SELECT COUNT(*) FROM PROGRESSIVI WHERE TIPO = ?"), {progressivo})
                .toInt() == 0)
            throw db::Error(QStringLiteral("Il \"Progressivo Mod. CMR\" %1 non esiste nella tabella dei "
                                           "progressivi: il numero del CMR non può essere assegnato!")
                                .arg(progressivo));
    }
    // The terms the totals just read for the same code, in the same transaction, serve again.
    const int pagamento = f("Pagamento").AsInteger();
    m_termini =
        st.termini && st.termini->codice == pagamento ? *st.termini : LeggiPagamento(m_main, pagamento);
    const TerminiPagamento &termini = m_termini;
    if (!termini.immediato && m_stato.pannelloPagamento && f("Codice").AsInteger() == 0 &&
        m_stato.paginaIntestazione)
        throw db::Error(QStringLiteral("Il soggetto del documento non è stato definito!"));
    if (app::SettingYes(QStringLiteral("PRIVACY")) && vendita && !consenso)
        throw db::Error(
            QStringLiteral("Il consenso al trattamento dei dati del cliente non è stato registrato!"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The transaction

bool Registrazione::Registra()
{
    {
        // The checks only read the company tables: one transaction of the main connection for
        // all their reads instead of one per statement.
        db::Transaction letture(m_main, db::Database::Access::ReadOnly);
        ScrittureLocali controllo(m_local);
        if (!Controlla()) return false;
        controllo.Chiudi();
        letture.Commit();
    }
    if (!m_dialoghi.domanda(QStringLiteral("Confermi la registrazione del documento?"))) return false;

    ScrittureLocali blocco(m_local);
    if (m_local.TableExists(QStringLiteral("Ordifor")))
        m_local.ExecSQL(QStringLiteral("DELETE FROM Ordifor"));
    if (Riregistrazione()) {
        // The checks computed the totals of a registered document as such; the registration
        // computes them as for a new one. A new document's totals are the checks' own: nothing
        // has changed since, and the computation gives the same rows again.
        db::Transaction letture(m_main, db::Database::Access::ReadOnly);
        Totali totali(m_tabelle, m_local, m_main);
        StatoTotali st;
        st.opzioni = m_stato.opzioni;
        st.nuovoDocumento = true;
        st.gestioneRaee = m_stato.gestioneRaee;
        st.nonModificareScadenze = m_stato.nonModificareScadenze;
        st.trasportoVisibile = m_stato.trasportoVisibile;
        st.aliquotaIvaStandard = m_stato.aliquotaIvaStandard;
        totali.CalcDoc(st);
        // Its summary is read again with the codes of the checks, as the postings use them.
        m_righeIvaCalcolate.reset();
        m_tabelle.Int->Post();
        letture.Commit();
        m_contropartiteControllate = false;
    }
    const int righe = m_local
                          .SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE Visualizza")
                                           .arg(m_tabelle.NomeCopia(Copia::Mov)))
                          .toInt();
    m_massimo = 2 * righe + 3;
    m_progresso = 0;
    if (Avanzamento) Avanzamento(0, m_massimo);

    m_numeroPreso = false;
    m_creditiCambiati = false;
    m_numeroContatore.reset();
    m_spostaAvanti = false;
    m_protocollo = m_serieprima = m_cmr = 0;
    m_riservato = false;
    m_riservaSeriemag = {};
    if (Riregistrazione()) {
        // A registered document keeps its keys; its stored due dates stay or go as the user says.
        m_protocollo = m_stato.protocolloDocumento;
        m_serieprima = m_stato.serieprimaDocumento;
        ChiediScadenze();
    }
    app::Contesa contesa(QStringLiteral("un dato che la registrazione aggiorna"));
    for (;;) {
        m_mostrato = false;
        m_fase = kFaseProgressivo;
        try {
            Transazione();
            break;
        } catch (const std::exception &error) {
            const auto *dbError = dynamic_cast<const db::Error *>(&error);
            db::EditingTransaction(m_main).Discard();
            if (DopoAnnullamento) DopoAnnullamento();
            if (dynamic_cast<const RegistrazioneInterrotta *>(&error)) {
                RestituisciNumero();
                m_progresso = 0;
                if (Avanzamento) Avanzamento(0, m_massimo);
                return false;
            }
            if (dynamic_cast<const db::UncertainCommit *>(&error)) {
                qWarning().noquote() << "Registrazione: esito della conferma ignoto:" << error.what();
                m_progresso = 0;
                if (Avanzamento) Avanzamento(0, m_massimo);
                blocco.Chiudi();
                VerificaEsito();
                return false;
            }
            // Why the stage failed, when other workstations kept its rows past the bound.
            QString motivo;
            if (const auto *scaduta = dynamic_cast<const app::ContesaScaduta *>(&error))
                motivo = scaduta->Message();
            // An attempt that showed the user something is not run again behind the user's back.
            if (dbError && motivo.isEmpty() && !m_mostrato && Conflitto(*dbError, contesa.Tentativi())) {
                try {
                    contesa.Ancora();
                    qInfo().noquote()
                        << "Registrazione: conflitto, nuovo tentativo" << contesa.Tentativi() << error.what();
                    continue;
                } catch (const app::ContesaScaduta &scaduta) {
                    motivo = scaduta.Message();
                }
            }
            qWarning().noquote() << "Registrazione fallita" << m_fase << ":" << error.what();
            RestituisciNumero();
            m_progresso = 0;
            if (Avanzamento) Avanzamento(0, m_massimo);
            blocco.Chiudi();
            // A document changed, or an item it consumes taken by another workstation: that alone
            // is the reason, not the stage it was met in.
            const db::Error *proprio = dynamic_cast<const DocumentoModificato *>(&error);
            if (proprio == nullptr) proprio = dynamic_cast<const NumeroInArchivio *>(&error);
            if (proprio == nullptr) proprio = dynamic_cast<const db::ItemTaken *>(&error);
            // A value the schema refuses (a field left empty, a code that does not exist, a value
            // outside its domain): the clerk reads which field and which value.
            if (motivo.isEmpty() && dbError &&
                (dbError->Fault() == db::ServerFault::Required ||
                 dbError->Fault() == db::ServerFault::OutOfRange))
                motivo = dbError->Message();
            m_dialoghi.avviso(proprio            ? proprio->Message()
                              : motivo.isEmpty() ? MessaggioFase(m_fase)
                                                 : MessaggioFase(m_fase) + QLatin1Char('\n') + motivo);
            return false;
        }
    }
    if (DopoCommit) DopoCommit();
    if (Avanzamento) Avanzamento(m_massimo, m_massimo);
    return true;
}

void Registrazione::ChiediScadenze()
{
    m_conservaScadenze = false;
    const int stored =
        m_main
            .SelectValue(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE protocollo = ?"), {m_protocollo})
            .toInt();
    if (stored > 0)
        m_conservaScadenze =
            m_dialoghi.domanda(QStringLiteral("Vuoi conservare le scadenze già memorizzate?"));
}

void Registrazione::Transazione()
{
    // Registrations that move the same stock row queue on it instead of failing at once.
    app::TransazioneInAttesa transazione(m_main);
    // Declared after the transaction, so that its statements are freed before a rollback.
    IstruzioniPreparate istruzioni(m_main);
    m_istruzioni = &istruzioni;
    const auto fine = qScopeGuard([this] { m_istruzioni = nullptr; });
    // A re-registration first gives back what it used before: its walk alone can tell. The
    // credits are an accounting step, whose failure names that stage.
    if (!Riregistrazione()) {
        m_fase = kFaseContabile;
        ControllaCrediti();
        m_fase = kFaseProgressivo;
    }
    // What this registration consumes or overwrites is claimed before anything is numbered: one
    // refused takes no protocol, key or document number.
    if (Riregistrazione()) {
        m_fase = kFaseContabile;
        ControllaVersione();
    }
    if (RivendicaMagazzino) {
        m_fase = kFaseMagazzino;
        RivendicaMagazzino();
    }
    m_fase = kFaseProgressivo;
    Numerazione();
    Prepara();
    RiservaContatori();
    Fatto(Fase::Numero);
    m_fase = kFaseContabile;
    if (!Riregistrazione()) {
        m_protocollo = Prendi(m_riservaProtocollo, "protocollo");
        m_serieprima = Prendi(m_riservaSerieprima, "serieprima");
    }
    ScriviRegistro();
    Avanza();
    Fatto(Fase::Registro);
    ScriviFatture();
    ReclamaNumero();
    if (Riregistrazione()) {
        EliminaRiferimentiPrecedenti(m_main, m_protocollo, m_serieprima, m_conservaScadenze);
        RestituisciCrediti(m_main, m_protocollo);
    }
    Avanza();
    Fatto(Fase::Fatture);
    if (m_piano.contabili)
        ScriviContabili();
    else
        ScriviMemo();
    Avanza();
    UsaCrediti();
    Fatto(Fase::Crediti);

    m_fase = kFaseMagazzino;
    if (ParteMagazzino) ParteMagazzino();
    Fatto(Fase::Magazzino);
    if (Riregistrazione())
        m_generale =
            Leggi(QStringLiteral("SELECT Generale FROM REGISTRO WHERE protocollo = ?"), {m_protocollo})
                .toInt();
    if (m_numeroContatore) UsaNumero(m_main, *m_numeroContatore);
    // What this registration wrote: a re-registration of it from the same form compares with it.
    const QString versione = VersioneDocumento(m_main, m_serieprima);
    m_versioneScritta = versione;
    Fatto(Fase::Commit);
    transazione.Commit();
    m_stato.versioneDocumento = versione;
}

// The commit's reply was lost with the connection, so the document may be registered or not:
// telling the user it was not would have them register it twice. Whether it was is read on a
// connection of its own (the main one stays broken until the company is opened again): the
// document's rows are the ones this registration wrote, and the trace of its number, which only
// its own transaction deletes, is gone. The user may try again once the server is back; the
// number is given back only when the document is known not to be registered.
void Registrazione::VerificaEsito()
{
    const QString numero = QString::number(m_numero);
    const QString interrotta = QStringLiteral(
        "\nLa connessione resta interrotta fino a quando l'azienda non viene aperta di nuovo.");
    for (;;) {
        std::optional<bool> registrato;
        try {
            db::Database verifica(QStringLiteral("Verifica"));
            verifica.SetAlias(m_main.GetAlias());
            verifica.Open();
            registrato = VersioneDocumento(verifica, m_serieprima) == m_versioneScritta;
            if (m_numeroContatore)
                registrato =
                    *registrato &&
                    verifica.SelectValue(QStringLiteral("SELECT COUNT(*) FROM NUMERIPRESI WHERE TIPO = ? "
                                                        "AND SERIE = ? AND NUMERO = ?"),
                                         {m_numeroContatore->tipo, ColonnaSerie(m_numeroContatore->serie),
                                          m_numeroContatore->preso})
                            .toInt() == 0;
            if (!*registrato && m_numeroContatore) {
                const ProssimoNumero preso = *m_numeroContatore;
                m_numeroContatore.reset();
                try {
                    documents::RestituisciNumero(verifica, preso);
                } catch (const std::exception &error) {
                    qWarning().noquote()
                        << "Registrazione: numero" << preso.preso << "non restituito:" << error.what();
                }
            }
        } catch (const std::exception &error) {
            qWarning().noquote() << "Registrazione: verifica dell'esito non riuscita:" << error.what();
        }
        if (registrato) {
            const QString interruzione =
                QStringLiteral("La connessione al database si è interrotta durante la conferma");
            QString esito;
            if (!Riregistrazione())
                esito = *registrato ? QStringLiteral(", ma il documento nr. %1 risulta registrato.")
                                    : QStringLiteral(": il documento nr. %1 non è stato registrato.");
            // A document registered again keeps its previous version when the new one was not.
            else
                esito = *registrato
                            ? QStringLiteral(", ma le modifiche al documento nr. %1 risultano registrate.")
                            : QStringLiteral(": le modifiche al documento nr. %1 non sono state "
                                             "registrate, resta registrata la versione precedente.");
            m_dialoghi.avviso(interruzione + esito.arg(numero) + interrotta);
            return;
        }
        if (m_dialoghi.domanda(
                QStringLiteral("La connessione al database si è interrotta durante la conferma e "
                               "il database non risponde: non è noto se il documento nr. %1 sia "
                               "stato registrato.\nRiprovare la verifica?")
                    .arg(numero)))
            continue;
        m_dialoghi.avviso(
            QStringLiteral("Non è noto se il documento nr. %1 sia stato registrato: verificarlo "
                           "prima di registrarlo di nuovo.")
                .arg(numero) +
            interrotta);
        return;
    }
}

void Registrazione::RestituisciNumero()
{
    if (!m_numeroContatore) return;
    const ProssimoNumero numero = *m_numeroContatore;
    m_numeroContatore.reset();
    try {
        // Otherwise the trace of the take stays, and the counter check lists the number.
        if (!documents::RestituisciNumero(*Dati->Database1, numero))
            qInfo().noquote() << "Registrazione: numero" << numero.preso << "di" << numero.tipo
                              << "non restituito, preso dopo un numero successivo";
    } catch (const std::exception &error) {
        qWarning().noquote() << "Registrazione: numero" << numero.preso << "non restituito:" << error.what();
    }
}

void Registrazione::ControllaVersione()
{
    if (m_stato.versioneDocumento.isEmpty()) return;
    // Held until the commit: a re-registration on another workstation waits for this one, and
    // then finds the document changed.
    Leggi(QStringLiteral("SELECT protocollo FROM REGISTRO WHERE protocollo = ? WITH LOCK"), {m_protocollo});
    if (VersioneDocumento(m_main, m_serieprima) != m_stato.versioneDocumento) throw DocumentoModificato();
}

void Registrazione::Prepara()
{
    db::Table &t = *m_tabelle.Int;
    // The postings the checks prepared, when the totals they stand on are the checks' own (a new
    // document): preparing them again would give the same lines.
    const bool controllate = m_contropartiteControllate;
    Piano piano;
    if (controllate) {
        piano.righe = m_piano.righe;
        piano.righeIva = m_piano.righeIva;
    }
    m_piano = std::move(piano);
    const bool agente = m_stato.pannelloAgente && t.FieldByName(QStringLiteral("Agente")).AsInteger() > 0;
    if (!m_stato.ivaSospesaVisibile) {
        m_piano.provvigioni = agente ? 1 : 0;
        return;
    }
    m_piano.contabili = true;
    if (!controllate) {
        m_fase = kFaseContropartite;
        PreparaContropartite();
        m_fase = kFaseContabile;
    }

    const bool totaleZero = t.FieldByName(QStringLiteral("Totale")).AsMoney().IsZero();
    for (const RigaContropartita &r : m_piano.righe)
        if (r.movimento != 0 || totaleZero) ++m_piano.righeScritte;
    m_piano.termini = m_termini;
    m_piano.accontoAmmesso = m_stato.pannelloPagamento && !m_piano.termini.immediato;
    if (m_piano.accontoAmmesso && t.FieldByName(QStringLiteral("Acconto")).AsFloat() > 0) {
        m_piano.pagamento = true;
        m_piano.scadenze = t.FieldByName(QStringLiteral("Totale")).AsMoney() >
                           t.FieldByName(QStringLiteral("Acconto")).AsMoney() +
                               t.FieldByName(QStringLiteral("Crediti")).AsMoney();
    } else if (!m_piano.termini.immediato) {
        m_piano.scadenze = true;
    } else {
        m_piano.pagamento = true;
    }
    m_piano.provvigioni = (agente ? 1 : 0) + (m_piano.pagamento && m_stato.pannelloAgente &&
                                                      t.FieldByName(QStringLiteral("Agente")).AsInteger() != 0
                                                  ? 1
                                                  : 0);
    if (m_piano.scadenze) m_piano.rate = CalcolaScadenze();
}

void Registrazione::PreparaContropartite()
{
    Contropartite contropartite(m_tabelle, m_local, m_main);
    ContestoContropartite contesto;
    contesto.modello = m_modello;
    contesto.tipoMov = m_stato.tipoMov;
    contesto.arkRif = m_stato.arkRif;
    contesto.aliquotaIvaStandard = m_stato.aliquotaIvaStandard;
    contesto.gestioneRaee = m_stato.gestioneRaee;
    contesto.opzioni = m_stato.opzioni;
    contesto.letto = ModelloLetto();
    contesto.codiciIva = &m_codiciIva;
    contropartite.DeterminaImponibile(contesto);
    if (m_righeIvaCalcolate) {
        // The VAT summary as the totals just wrote it with these codes and options: unchanged since.
        m_piano.righeIva = *m_righeIvaCalcolate;
    } else {
        Totali totali(m_tabelle, m_local, m_main);
        totali.UsaCodiciIva(m_codiciIva);
        m_piano.righeIva = totali.RigheIva(m_stato.opzioni);
    }
    m_piano.righe = contropartite.Righe(m_stato.opzioni, m_piano.righeIva);
}

void Registrazione::RiservaContatori()
{
    if (m_riservato) {
        for (Riserva *r : {&m_riservaProtocollo, &m_riservaSerieprima, &m_riservaSeriescad,
                           &m_riservaSerieprovv, &m_riservaSeriemag})
            r->usati = 0;
        return;
    }
    // As many values as the writes below take, in the order they take them: the document's keys,
    // then one "serieprima" after each journal line by account (the last stays unused) and two for
    // the payment lines.
    BloccoContatori quanti;
    // A registered document keeps its own keys.
    const int chiavi = Riregistrazione() ? 0 : 1;
    quanti.protocollo = chiavi;
    quanti.serieprima = chiavi + m_piano.righeScritte + (m_piano.pagamento ? 2 : 0);
    quanti.seriescad = int(m_piano.rate.size());
    quanti.serieprovv = m_piano.provvigioni;
    quanti.seriemag = NuoveChiaviMagazzino ? NuoveChiaviMagazzino() : 0;
    // The document number, when the counter gives it, comes in the same take.
    const bool conNumero = !m_daPrendere.puntatore.isEmpty();
    ProssimoNumero numero{m_daPrendere.puntatore, m_daPrendere.serie};
    m_fase = conNumero ? kFaseProgressivo : kFaseContabile;
    const BloccoContatori primi = PrendiContatori(*Dati->Database1, quanti, conNumero ? &numero : nullptr);
    if (conNumero) m_numeroContatore = numero;
    m_riservaProtocollo = {primi.protocollo, quanti.protocollo, 0};
    m_riservaSerieprima = {primi.serieprima, quanti.serieprima, 0};
    m_riservaSeriescad = {primi.seriescad, quanti.seriescad, 0};
    m_riservaSerieprovv = {primi.serieprovv, quanti.serieprovv, 0};
    m_riservaSeriemag = {primi.seriemag, quanti.seriemag, 0};
    m_riservato = true;
    if (conNumero) {
        const int mostrato = m_tabelle.Int->FieldByName(QStringLiteral("Numero")).AsInteger();
        if (m_daPrendere.avvisa && numero.preso > mostrato && m_stato.cambioProgressivo) {
            m_mostrato = true;
            m_dialoghi.informazione(
                QStringLiteral("Il numero del documento è cambiato. Il numero assegnato ora è il ") +
                QString::number(numero.preso) + QStringLiteral("."));
        }
        AssegnaNumero(numero.preso);
    }
    m_fase = kFaseContabile;
}

int Registrazione::Prendi(Riserva &riserva, const char *contatore)
{
    if (riserva.usati < riserva.quanti) return riserva.primo + riserva.usati++;
    // More than was foreseen: one more value on its own.
    return Dati->Puntatore(QLatin1String(contatore), QStringLiteral("W"));
}

void Registrazione::Numerazione()
{
    m_daPrendere = {};
    db::Table &testa = *m_tabelle.Int;
    // The model the checks read: the registration applies the model it checked.
    if (!m_modelloLetto) m_modelloLetto = Modello::Leggi(m_modello);
    const Modello *modello = ModelloLetto();
    if (!modello) throw db::Error(QStringLiteral("Il modello del documento non è valido!"));
    m_serieNumerata.clear();
    if (!modello->Si("NUMERAZIONE")) return;
    const QString puntatore = modello->Testo("PUNTATORE");
    QString lettera = m_stato.serieVisibile
                          ? testa.FieldByName(QStringLiteral("Serie")).AsString().trimmed().toUpper()
                          : QStringLiteral("A");
    if (lettera.isEmpty()) lettera = QStringLiteral("A");
    // The series column is named by the program: only the letters the numbering table has.
    if (!QStringLiteral("ABCDEZ").contains(lettera) || lettera.size() != 1)
        throw db::Error(QStringLiteral("Serie di numerazione sconosciuta: ") + lettera);
    m_serieNumerata = lettera;
    const QString serie = QStringLiteral("Serie") + lettera;
    // The counter's last number (0 for none yet), read before this transaction writes: it sees
    // what others committed. The series column is one of the letters checked above.
    const QVariant ultimoLetto = m_main.SelectValue(
        QStringLiteral("SELECT COALESCE(%1, 0) FROM PROGRESSIVI WHERE TIPO = ?").arg(serie.toUpper()),
        {puntatore});
    if (ultimoLetto.isNull())
        throw db::Error(QStringLiteral("Progressivo del modello mancante: ") + puntatore);

    if (Riregistrazione() && !m_numeroPreso) {
        // The stored number stays unless the model or the series changed and the user wants a
        // new one.
        QSqlQuery stored = m_main.Run(
            QStringLiteral("SELECT Documento, Serie FROM FATTURE WHERE Protocollo = ? AND serieprima = ?"),
            {m_protocollo, m_serieprima});
        const bool trovato = db::Avanti(stored);
        const bool uguale = trovato &&
                            stored.value(0).toString().trimmed() ==
                                testa.FieldByName(QStringLiteral("Documento")).AsString().trimmed() &&
                            stored.value(1).toString().trimmed() ==
                                testa.FieldByName(QStringLiteral("Serie")).AsString().trimmed();
        stored.finish();
        bool nuovo = false;
        if (!uguale) {
            m_mostrato = true;
            nuovo = m_dialoghi.domanda(
                QStringLiteral("Vuoi attribuire un nuovo numero progressivo a questo documento?"));
        }
        if (!nuovo) {
            m_numero = testa.FieldByName(QStringLiteral("Numero")).AsInteger();
            m_numeroPreso = true;
            return;
        }
    }
    if (m_numeroPreso) {
        // A rerun keeps the number taken; a forward move is written again in this transaction.
        if (m_spostaAvanti && !SpostaAvanti(puntatore, serie, m_numero))
            throw db::Error(
                QStringLiteral("Il numero %1 è stato assegnato da un'altra postazione.").arg(m_numero));
        return;
    }
    const int digitato = testa.FieldByName(QStringLiteral("Numero")).AsInteger();
    const int ultimo = ultimoLetto.toInt();
    if (ultimo + 1 >= digitato) {
        m_daPrendere = {puntatore, serie, true};
        return;
    }
    // The number shown is beyond the counter.
    bool avanti = false;
    if (app::SettingYes(QStringLiteral("SPOSTAPUNTATORE"))) {
        m_mostrato = true;
        avanti = m_dialoghi.domanda(
            QStringLiteral("Vuoi realmente spostare in avanti la numerazione del puntatore?"));
    }
    if (!avanti) {
        m_daPrendere = {puntatore, serie, false};
        return;
    }
    if (!SpostaAvanti(puntatore, serie, digitato)) {
        // Another workstation reached the typed number while the question was open: the
        // document takes the counter's next number, told as any number that changed.
        m_daPrendere = {puntatore, serie, true};
        return;
    }
    m_spostaAvanti = true;
    AssegnaNumero(digitato);
}

bool Registrazione::SpostaAvanti(const QString &puntatore, const QString &serie, int numero)
{
    // One statement that moves the counter only while the number is still beyond it: a number
    // another workstation took meanwhile is never given twice, and never lowered. The row stays
    // held until the commit, so no workstation takes that number before the document has it.
    // The series column is one the program checked against the numbering table's letters.
    return Scrivi(QStringLiteral("UPDATE PROGRESSIVI SET %1 = ? WHERE TIPO = ? AND COALESCE(%1, 0) < ?")
                      .arg(serie.toUpper()),
                  {numero, puntatore, numero}) == 1;
}

void Registrazione::AssegnaNumero(int numero)
{
    db::Table &testa = *m_tabelle.Int;
    m_numero = numero;
    m_numeroPreso = true;
    if (testa.State() == db::DataSetState::Browse) testa.Edit();
    testa.FieldByName(QStringLiteral("Numero")).SetAsInteger(numero);
    testa.Post();
}

int Registrazione::Scrivi(const QString &sql, const QVariantList &params)
{
    return m_istruzioni ? m_istruzioni->ExecSQL(sql, params) : m_main.ExecSQL(sql, params);
}

QVariant Registrazione::Leggi(const QString &sql, const QVariantList &params)
{
    return m_istruzioni ? m_istruzioni->SelectValue(sql, params) : m_main.SelectValue(sql, params);
}

void Registrazione::ScriviRegistro()
{
    db::Table &testa = *m_tabelle.Int;
    const QDate riferimento = testa.FieldByName(QStringLiteral("DataRiferimento")).AsDate();
    if (!m_stato.dataRegistrazione.isValid()) m_stato.dataRegistrazione = riferimento;
    const auto quando = [](const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, {})) : QVariant(); };
    if (Riregistrazione()) {
        // The stored row is updated in place; a row that is gone fails the registration.
        if (Scrivi(QStringLiteral("UPDATE REGISTRO SET datareg = ?, DataRif = ?, Divisa = ?, "
                                  "TipoReg = ? WHERE protocollo = ?"),
                   {quando(m_stato.dataRegistrazione), quando(riferimento),
                    NullSeVuoto(testa.FieldByName(QStringLiteral("Divisa")).Value()),
                    QStringLiteral("Documento"), m_protocollo}) != 1)
            throw db::Error(QStringLiteral("La registrazione del documento non esiste più!"));
        return;
    }
    // The general number is the row's identity, given by the insert.
    m_generale =
        Leggi(QStringLiteral("INSERT INTO REGISTRO (protocollo, datareg, DataRif, Divisa, TipoReg) "
                             "VALUES (?, ?, ?, ?, ?) RETURNING Generale"),
              {m_protocollo, quando(m_stato.dataRegistrazione), quando(riferimento),
               NullSeVuoto(testa.FieldByName(QStringLiteral("Divisa")).Value()), QStringLiteral("Documento")})
            .toInt();
}

void Registrazione::ScriviFatture()
{
    db::Table &testa = *m_tabelle.Int;
    const auto v = [&](const char *nome) { return testa.FieldByName(QLatin1String(nome)).Value(); };
    const auto d = [&](const char *nome) { return testa.FieldByName(QLatin1String(nome)).AsFloat(); };
    const auto b = [&](const char *nome) { return SN(testa.FieldByName(QLatin1String(nome)).AsBoolean()); };
    const Modello *modello = ModelloLetto();
    const QDate data = testa.FieldByName(QStringLiteral("Data")).AsDate();

    QList<QPair<QString, QVariant>> c;
    const auto col = [&](const char *nome, const QVariant &valore) {
        c.append({QLatin1String(nome), valore});
    };
    col("serieprima", m_serieprima);
    col("Protocollo", m_protocollo);
    col("Documento", v("Documento"));
    col("DataDoc", data.isValid() ? QVariant(QDateTime(data, {})) : QVariant());
    col("NumDoc", v("Numero"));
    col("Serie", v("Serie"));
    col("tipodoc", v("Tipo"));
    col("Prestazione", b("Prestazione"));
    col("Vettore", v("TrasportoMezzo").toString() == QLatin1String("Vettore") ? v("Vettore") : QVariant());
    col("LetteraVettura", v("Vettura"));
    col("DataRit", v("InizioTrasporto"));
    col("OraTrasporto",
        v("OraTrasporto").isNull() ? QVariant() : QVariant(OraDaMemorizzare(v("OraTrasporto").toString())));
    col("DataCons", v("Consegna"));
    col("Colli", v("Colli"));
    col("IvaSospesa", b("Sospensione"));
    for (const char *flag : {"PortoFranco", "Bordero", "PagamentoContrassegno", "BloccaColli", "BloccaPeso",
                             "DestinazioneDiversa", "Assicurato"})
        col(flag, b(flag));
    for (const char *stesso : {"Peso", "ImportoAssicurato", "Contrassegno"})
        col(stesso, v(stesso));
    col("codice", v("Codice"));
    col("Depositario",
        testa.FieldByName(QStringLiteral("ContoDeposito")).AsBoolean() ? v("Codice") : QVariant(0));
    col("Pagamento", v("Pagamento"));
    for (const char *stesso : {"Agente",
                               "Prov1",
                               "Prov2",
                               "ProvExtra",
                               "CausaleTrasporto",
                               "TrasportoMezzo",
                               "Note",
                               "Memo",
                               "Preventivo",
                               "Affidamento",
                               "NumeroServizio",
                               "Completamento",
                               "RiferimentoBolle",
                               "Annotazioni",
                               "Spesa1",
                               "Spesa2",
                               "Spesa3",
                               "Bonifico",
                               "Arrotondamento",
                               "IvaSpesa1",
                               "IvaSpesa2",
                               "IvaSpesa3",
                               "Sc1",
                               "Sc2",
                               "BaseProvv",
                               "ImponibilePrestazione",
                               "AliquotaPrestazione",
                               "Imposta",
                               "Acconto"})
        col(stesso, v(stesso));
    col("soggetto", m_stato.arkRif);
    const Money esenti = M(d("Spesa1")) + M(d("Spesa2")) + M(d("Spesa3"));
    const Money imponibile = M(d("Imponibile")) - esenti;
    col("Imponibile", imponibile.ToDouble());
    col("Esenti", esenti.ToDouble());
    col("Totale", (imponibile + M(d("Imposta")) + esenti).ToDouble());
    col("IvaCompresa", SN(m_stato.opzioni.ivaCompresa));
    col("UtilizzoCrediti", CreditoDaUsare().ToDouble()); // the credits the registration uses
    if (testa.FieldByName(QStringLiteral("Sospensione")).AsBoolean()) {
        const int contoIva = modello->Intero("IMPOSTA", 0);
        col("MastroIvaDestinazione",
            Leggi(QStringLiteral("SELECT cod_mas FROM SOTTOCONTI WHERE Cod_Sub = ?"), {contoIva}).toInt());
        col("SottocontoIvaDestinazione", contoIva);
    } else {
        col("MastroIvaDestinazione", QVariant());
        col("SottocontoIvaDestinazione", QVariant());
    }
    if (testa.FieldByName(QStringLiteral("DestinazioneDiversa")).AsBoolean())
        for (const char *stesso : {"DestinazioneMerce", "DestinazioneIndirizzo", "DestinazioneCap",
                                   "DestinazioneCitta", "DestinazioneProv", "PuntoVendita"})
            col(stesso, v(stesso));
    const bool inoltro = v("Documento").toString() == app::Setting(QStringLiteral("MODELLOORD")) &&
                         app::SettingYes(QStringLiteral("INOLTROAUTOMATICO"));
    col("Inoltrato", inoltro ? QVariant(QStringLiteral("S")) : QVariant());
    col("Internet", SN(m_stato.righeInternet));
    col("Differita", modello->Testo("REGISTRADIFFERITA"));
    col("OraVendita", QTime::currentTime().hour());
    if (modello->Si("CMR") && testa.FieldByName(QStringLiteral("Cmr")).AsInteger() == 0) {
        if (m_cmr == 0)
            m_cmr = Dati->Progressivo(app::Setting(QStringLiteral("PROGRESSIVOCMR")),
                                      QStringLiteral("SerieA"), QStringLiteral("W"));
        col("NumeroCmr", m_cmr);
        testa.Edit();
        testa.FieldByName(QStringLiteral("Cmr")).SetAsInteger(m_cmr);
        testa.Post();
    } else if (m_cmr != 0) {
        col("NumeroCmr", m_cmr);
    }
    QStringList nomi, segnaposto;
    QVariantList valori;
    if (Riregistrazione()) {
        // The stored row keeps its keys and its forwarding state (Inoltrato); a row that is gone
        // fails the registration.
        for (const auto &[nome, valore] : c) {
            if (nome == QLatin1String("serieprima") || nome == QLatin1String("Protocollo") ||
                nome == QLatin1String("Inoltrato"))
                continue;
            nomi << nome + QStringLiteral(" = ?");
            valori << valore;
        }
        valori << m_protocollo << m_serieprima;
        if (Scrivi(QStringLiteral("UPDATE FATTURE SET %1 WHERE Protocollo = ? AND serieprima = ?")
                       .arg(nomi.join(QLatin1Char(','))),
                   valori) != 1)
            throw db::Error(QStringLiteral("Il documento registrato non esiste più!"));
        return;
    }
    for (const auto &[nome, valore] : c) {
        nomi << nome;
        segnaposto << QStringLiteral("?");
        valori << valore;
    }
    Scrivi(QStringLiteral("INSERT INTO FATTURE (%1) VALUES (%2)")
               .arg(nomi.join(QLatin1Char(',')), segnaposto.join(QLatin1Char(','))),
           valori);
}

void Registrazione::ReclamaNumero()
{
    // A document registered again gives up its claim first: its model, series, date or number
    // may have changed, or its model may number no longer.
    Scrivi(QStringLiteral("DELETE FROM NUMERIDOCUMENTO WHERE SERIEPRIMA = ?"), {m_serieprima});
    if (m_serieNumerata.isEmpty()) return;
    db::Table &testa = *m_tabelle.Int;
    const QDate data = testa.FieldByName(QStringLiteral("Data")).AsDate();
    const int numero = testa.FieldByName(QStringLiteral("Numero")).AsInteger();
    if (!data.isValid() || numero <= 0) return;
    try {
        Scrivi(QStringLiteral("INSERT INTO NUMERIDOCUMENTO (DOCUMENTO, SERIE, ANNO, NUMERO, SERIEPRIMA) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {testa.FieldByName(QStringLiteral("Documento")).AsString().trimmed(), m_serieNumerata,
                data.year(), numero, m_serieprima});
    } catch (const db::Error &error) {
        if (error.Fault() != db::ServerFault::Duplicate) throw;
        qWarning().noquote() << "Registrazione: numero" << numero << "già in archivio:" << error.what();
        throw NumeroInArchivio();
    }
}

// ---------------------------------------------------------------------------------------------
// Accounting postings

QString Registrazione::TestoRegistrazione() const
{
    db::Table &t = *m_tabelle.Int;
    const QString descrizione = t.FieldByName(QStringLiteral("DescrizioneMovimento")).AsString();
    if (!descrizione.isEmpty()) return descrizione;
    return t.FieldByName(QStringLiteral("Tipo")).AsString() + QStringLiteral(" nr. ") +
           t.FieldByName(QStringLiteral("Numero")).AsString() +
           t.FieldByName(QStringLiteral("Serie")).AsString();
}

QString Registrazione::TestoConData() const
{
    db::Table &t = *m_tabelle.Int;
    if (!t.FieldByName(QStringLiteral("DescrizioneMovimento")).IsNull())
        return t.FieldByName(QStringLiteral("DescrizioneMovimento")).AsString();
    return t.FieldByName(QStringLiteral("Tipo")).AsString() + QStringLiteral(" nr. ") +
           t.FieldByName(QStringLiteral("Numero")).AsString() + QStringLiteral(" del ") +
           ValueText(t.FieldByName(QStringLiteral("Data")).AsDate());
}

QString Registrazione::TestoPagamento(bool accontoAmmesso) const
{
    db::Table &t = *m_tabelle.Int;
    QString testo = t.FieldByName(QStringLiteral("Descrizione")).AsString();
    if (t.FieldByName(QStringLiteral("Descrizione")).IsNull())
        testo = t.FieldByName(QStringLiteral("Tipo")).AsString() + QStringLiteral(" nr. ") +
                t.FieldByName(QStringLiteral("Numero")).AsString() + QStringLiteral(" del ") +
                ValueText(t.FieldByName(QStringLiteral("Data")).AsDate());
    if (accontoAmmesso && t.FieldByName(QStringLiteral("Totale")).AsMoney() >
                              t.FieldByName(QStringLiteral("Acconto")).AsMoney())
        return QStringLiteral("Acconto ") + testo;
    return (m_stato.tipoMov == QLatin1String("Carico") ? QStringLiteral("Pagamento ")
                                                       : QStringLiteral("Incasso ")) +
           testo;
}

namespace {

// The journal's description holds 40 characters: a longer text is cut, not refused. A text that
// ends with its document's number and date keeps them whole and gives up the end of its name
// instead, so that the journal still reads the date where it looks for it.
QString DescrizioneGiornale(const QString &testo)
{
    constexpr qsizetype kLarghezza = 40;
    if (testo.size() <= kLarghezza) return testo;
    static const QRegularExpression estremi(QStringLiteral("( nr\\. \\S+)? del \\d{2}/\\d{2}/\\d{4}$"));
    const QRegularExpressionMatch trovati = estremi.match(testo);
    if (!trovati.hasMatch() || trovati.capturedLength() >= kLarghezza) return testo.left(kLarghezza);
    return testo.left(kLarghezza - trovati.capturedLength()) + trovati.captured();
}

} // namespace

int Registrazione::ScriviPrimanota(int serieprima, int codMas, int codSub, const QString &descrizione,
                                   const QVariant &importo, const QString &segno)
{
    const bool avere = segno == QLatin1String("A");
    Scrivi(QStringLiteral("INSERT INTO PRIMANOTA (serieprima, Protocollo, Cod_Mas, Cod_Sub, Segno, Importo, "
                          "Descrizione, dare, avere) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {serieprima, m_protocollo, codMas, codSub, segno, importo, DescrizioneGiornale(descrizione),
            importo.isNull() ? QVariant() : QVariant(avere ? 0.0 : importo.toDouble()),
            importo.isNull() ? QVariant() : QVariant(avere ? importo.toDouble() : 0.0)});
    return serieprima;
}

void Registrazione::ScriviProvvigione(int serieprima, double rapporto, bool arrotonda)
{
    db::Table &t = *m_tabelle.Int;
    const double perc =
        t.FieldByName(QStringLiteral("Prov1")).AsFloat() + t.FieldByName(QStringLiteral("Prov2")).AsFloat();
    const Money base = t.FieldByName(QStringLiteral("BaseProvv")).AsMoney();
    Money provvigione = base * (perc / 100);
    if (arrotonda) provvigione = M(ArrotondaUnita(provvigione.ToDouble()));
    const Money extra = t.FieldByName(QStringLiteral("Provvigione")).AsMoney() - provvigione;
    const int serieprovv = Prendi(m_riservaSerieprovv, "serieprovv");
    Scrivi(QStringLiteral("INSERT INTO PROVVIGIONI (Serieprovv, Serieprima, Protocollo, Cod_Sub, Base_Provv, "
                          "Perc_Provv, Provvig, Extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
           {serieprovv, serieprima, m_protocollo, t.FieldByName(QStringLiteral("Agente")).AsInteger(),
            (base * rapporto).ToDouble(), perc, (provvigione * rapporto).ToDouble(),
            (extra * rapporto).ToDouble()});
}

void Registrazione::ScriviMemo()
{
    db::Table &t = *m_tabelle.Int;
    if (m_stato.pannelloAgente && t.FieldByName(QStringLiteral("Agente")).AsInteger() > 0) {
        ScriviProvvigione(m_serieprima, 1, false);
        Fatto(Fase::Provvigioni);
    }
    const int mastro =
        Leggi(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"),
              {m_stato.arkRif})
            .toInt();
    ScriviPrimanota(m_serieprima, mastro, t.FieldByName(QStringLiteral("Codice")).AsInteger(), TestoConData(),
                    QVariant(),
                    m_stato.tipoMov == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D"));
    Fatto(Fase::Primanota);
}

void Registrazione::ScriviContabili()
{
    db::Table &t = *m_tabelle.Int;
    if (m_stato.pannelloAgente && t.FieldByName(QStringLiteral("Agente")).AsInteger() > 0) {
        ScriviProvvigione(m_serieprima, 1, m_stato.opzioni.arrotonda);
        Fatto(Fase::Provvigioni);
    }

    const bool totaleZero = t.FieldByName(QStringLiteral("Totale")).AsMoney().IsZero();
    const QString testo = TestoRegistrazione();
    int serieprima = m_serieprima;
    for (const RigaContropartita &r : m_piano.righe) {
        if (r.movimento == 0 && !totaleZero) continue;
        const QString segno = SegnoScritto(r);
        const QString descrizione = r.aliquota > 0 ? testo + QStringLiteral(" Iva ") +
                                                         QString::number(r.aliquota) + QStringLiteral("%")
                                                   : testo;
        ScriviPrimanota(serieprima, r.codMas, r.codSub, descrizione, std::abs(r.movimento), segno);
        serieprima = Prendi(m_riservaSerieprima, "serieprima");
    }
    Fatto(Fase::Primanota);

    for (const RigaIva &iva : m_piano.righeIva)
        Scrivi(QStringLiteral(
                   "INSERT INTO ERARIO (serieprima, cod_iva, Imponibile, Imposta) VALUES (?, ?, ?, ?)"),
               {m_serieprima, iva.codIva, iva.calcolo.imponibileNetto, iva.calcolo.imposta});
    Fatto(Fase::Erario);

    if (m_piano.pagamento)
        Pagamento(m_piano.termini, m_piano.accontoAmmesso);
    else if (m_piano.scadenze)
        ScriviScadenze(m_piano.termini);
    Fatto(Fase::Scadenze);
}

void Registrazione::Pagamento(const TerminiPagamento &termini, bool accontoAmmesso)
{
    db::Table &t = *m_tabelle.Int;
    const Money totale = t.FieldByName(QStringLiteral("Totale")).AsMoney();
    const Money acconto = t.FieldByName(QStringLiteral("Acconto")).AsMoney();
    const Money crediti = t.FieldByName(QStringLiteral("Crediti")).AsMoney();
    Money importo = termini.immediato ? totale - acconto - crediti : acconto;
    if (importo < Money()) importo = Money();
    double rapporto = 1;
    if (!termini.immediato && !totale.IsZero()) rapporto = acconto.ToDouble() / totale.ToDouble();
    const QString testo = TestoPagamento(accontoAmmesso);
    const int mastro =
        Leggi(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"),
              {m_stato.arkRif})
            .toInt();
    // The payment closes the subject's row it pays: the till takes that row's side and the subject
    // the other, also when the model inverts the usual signs.
    QString segnoDoc = m_stato.tipoMov == QLatin1String("Carico") ? QStringLiteral("A") : QStringLiteral("D");
    const int soggetto = t.FieldByName(QStringLiteral("Codice")).AsInteger();
    for (const RigaContropartita &r : m_piano.righe)
        if (r.codMas == mastro && r.codSub == soggetto && r.movimento != 0) {
            segnoDoc = SegnoScritto(r);
            break;
        }
    const QString segnoInverso = segnoDoc == QLatin1String("A") ? QStringLiteral("D") : QStringLiteral("A");
    const int riga = ScriviPrimanota(Prendi(m_riservaSerieprima, "serieprima"), mastro,
                                     t.FieldByName(QStringLiteral("Codice")).AsInteger(), testo,
                                     importo.ToDouble(), segnoInverso);
    if (m_stato.pannelloAgente && t.FieldByName(QStringLiteral("Agente")).AsInteger() != 0)
        ScriviProvvigione(riga, rapporto, m_stato.opzioni.arrotonda);
    ScriviPrimanota(Prendi(m_riservaSerieprima, "serieprima"),
                    app::SettingInteger(QStringLiteral("CONTO_DEFAULT")),
                    app::SettingInteger(QStringLiteral("SOTTO_DISP")), testo, importo.ToDouble(), segnoDoc);
    if (m_piano.scadenze) ScriviScadenze(termini);
}

QList<QPair<QDate, double>> Registrazione::CalcolaScadenze()
{
    if (m_conservaScadenze) return {}; // the stored due dates stay as they are
    // The due dates are the ones the totals of this registration left: the same terms, amount
    // and switches would give the same instalments again.
    db::Table &t = *m_tabelle.Int;
    if (t.State() != db::DataSetState::Browse) t.Post();
    QSqlQuery rate = m_local.Run(QStringLiteral("SELECT Scadenza, Importo FROM \"%1\" ORDER BY IdRiga")
                                     .arg(m_tabelle.NomeCopia(Copia::Scad)));
    QList<QPair<QDate, double>> elenco;
    while (db::Avanti(rate))
        elenco.append({rate.value(0).toDate(), rate.value(1).toDouble()});
    rate.finish();
    return elenco;
}

void Registrazione::ScriviScadenze(const TerminiPagamento &termini)
{
    db::Table &t = *m_tabelle.Int;
    const QList<QPair<QDate, double>> &elenco = m_piano.rate;
    const QString numero = t.FieldByName(QStringLiteral("Numero")).AsString();
    for (int i = 0; i < elenco.size(); ++i) {
        const int seriescad = Prendi(m_riservaSeriescad, "seriescad");
        const bool tipo = !termini.tipoScadenza.isEmpty();
        const QString nota =
            (i == elenco.size() - 1 ? QStringLiteral("Saldo.Doc.") : QStringLiteral("Acc.Doc.")) + numero;
        Scrivi(QStringLiteral("INSERT INTO SCADENZE (Seriescad, serieprima, protocollo, scadenza, Rata, "
                              "tiposcadenza, Distinta, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {seriescad, m_serieprima, m_protocollo, QDateTime(elenco[i].first, {}), elenco[i].second,
                tipo ? QVariant(termini.tipoScadenza) : QVariant(), tipo ? QVariant(0) : QVariant(),
                tipo ? QVariant(nota) : QVariant()});
    }
}

Money Registrazione::CreditoDaUsare() const
{
    const db::Table &t = *m_tabelle.Int;
    const Money credito = t.FieldByName(QStringLiteral("Crediti")).AsMoney();
    const Money totale = t.FieldByName(QStringLiteral("Totale")).AsMoney();
    const Money acconto = t.FieldByName(QStringLiteral("Acconto")).AsMoney();
    // Up to what the down payment leaves of the total, never below zero: what is left of the
    // credit stays the subject's.
    return std::min(credito, std::max(totale - acconto, Money()));
}

QList<Registrazione::Credito> Registrazione::CreditiAperti()
{
    db::Table &t = *m_tabelle.Int;
    const bool cliente = m_stato.arkRif == QLatin1String("Clienti");
    const int mastro =
        Leggi(QStringLiteral("SELECT FIRST 1 Cod_Mas FROM MASTRI WHERE Fonte = ? ORDER BY Cod_Mas"),
              {m_stato.arkRif})
            .toInt();
    const QString divisaDoc = t.FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
    // Read here, inside the transaction, whatever the form read.
    QSqlQuery aperti = m_main.Run(
        QStringLiteral("SELECT S.Seriescad, S.Rata, R.Divisa, COALESCE(S.Banca, 0) FROM PRIMANOTA P "
                       "JOIN SCADENZE S ON S.serieprima = P.serieprima "
                       "LEFT JOIN REGISTRO R ON R.protocollo = S.protocollo "
                       "WHERE P.Cod_Mas = ? AND P.Cod_Sub = ? AND P.Segno = ? AND S.protocollo <> ? "
                       "AND COALESCE(S.Distinta, 0) = 0 ORDER BY S.scadenza, S.Seriescad"),
        {mastro, t.FieldByName(QStringLiteral("Codice")).AsInteger(),
         cliente ? QStringLiteral("A") : QStringLiteral("D"), m_protocollo});
    QList<Credito> crediti;
    while (db::Avanti(aperti)) {
        Credito c{aperti.value(0).toInt(), aperti.value(1).toDouble(), aperti.value(2).toString().trimmed(),
                  Money(), aperti.value(3).toInt()};
        c.importo = M(c.divisa.isEmpty() || divisaDoc.isEmpty() || c.divisa == divisaDoc
                          ? c.rata
                          : Dati->Cambia(c.divisa, divisaDoc, c.rata));
        crediti.append(c);
    }
    if (aperti.lastError().isValid()) throw db::Error(aperti.lastError().text());
    aperti.finish();
    return crediti;
}

void Registrazione::CreditiMancanti(Money usato, Money rimasto)
{
    m_creditiCambiati = true;
    const bool cliente = m_stato.arkRif == QLatin1String("Clienti");
    const QString nome = Leggi(QStringLiteral("SELECT nominativo FROM %1 WHERE Cod_Cli = ?")
                                   .arg(cliente ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI")),
                               {m_tabelle.Int->FieldByName(QStringLiteral("Codice")).AsInteger()})
                             .toString()
                             .trimmed();
    throw db::ItemTaken(
        QStringLiteral("Il credito di %1 del %2 %3 è già stato usato da un'altra postazione: ne restano "
                       "%4. Il documento non è stato registrato: l'utilizzo dei crediti è stato ricalcolato.")
            .arg(usato.ToString(), cliente ? QStringLiteral("cliente") : QStringLiteral("fornitore"), nome,
                 rimasto.ToString()));
}

void Registrazione::ControllaCrediti()
{
    const Money credito = CreditoDaUsare();
    if (credito <= Money()) return;
    const QList<Credito> crediti = CreditiAperti();
    Money aperto;
    for (const Credito &c : crediti)
        aperto += c.importo;
    if (aperto + kScartoCrediti < credito) CreditiMancanti(credito, aperto);
    // The items this document will use are held until the commit, so that another workstation's
    // use of them is met here, before any number is taken, and not half-way through the postings.
    Money resto = credito;
    for (const Credito &c : crediti) {
        if (resto <= Money()) break;
        Usata(Scrivi(QStringLiteral("UPDATE SCADENZE SET Rata = Rata WHERE Seriescad = ? AND Rata = ? AND "
                                    "COALESCE(Distinta, 0) = 0 AND COALESCE(Banca, 0) = ?"),
                     {c.seriescad, c.rata, c.banca}));
        resto -= c.importo;
    }
}

void Registrazione::UsaCrediti()
{
    Money credito = CreditoDaUsare();
    if (credito <= Money()) return;
    const Money usato = credito;
    const QList<Credito> crediti = CreditiAperti();
    const QString divisaDoc = m_tabelle.Int->FieldByName(QStringLiteral("Divisa")).AsString().trimmed();
    Money aperto;
    for (const Credito &c : crediti)
        aperto += c.importo;
    // What another workstation used since the form showed it cannot be used twice.
    if (aperto + kScartoCrediti < credito) CreditiMancanti(usato, aperto);
    for (const Credito &voce : crediti) {
        if (credito <= Money()) break;
        if (credito >= voce.importo) {
            credito -= voce.importo;
            Scrivi(
                QStringLiteral(
                    "INSERT INTO CREDITIUSATI (Protocollo, Seriescad, Importo, Eliminata, serieprima, "
                    "ScadProtocollo, scadenza, Rata, tiposcadenza, Distinta, Note, banca, conto) "
                    "SELECT ?, Seriescad, Rata, 'S', serieprima, protocollo, scadenza, Rata, tiposcadenza, "
                    "Distinta, Note, banca, conto FROM SCADENZE WHERE Seriescad = ?"),
                {m_protocollo, voce.seriescad});
            Usata(Scrivi(QStringLiteral("DELETE FROM SCADENZE WHERE Seriescad = ? AND Rata = ? AND "
                                        "COALESCE(Distinta, 0) = 0 AND COALESCE(Banca, 0) = ?"),
                         {voce.seriescad, voce.rata, voce.banca}));
        } else {
            const double preso = voce.divisa.isEmpty() || divisaDoc.isEmpty() || voce.divisa == divisaDoc
                                     ? credito.ToDouble()
                                     : Dati->Cambia(divisaDoc, voce.divisa, credito.ToDouble());
            Scrivi(QStringLiteral("INSERT INTO CREDITIUSATI (Protocollo, Seriescad, Importo, Eliminata) "
                                  "VALUES (?, ?, ?, 'N')"),
                   {m_protocollo, voce.seriescad, preso});
            Usata(
                Scrivi(QStringLiteral("UPDATE SCADENZE SET Rata = Rata - ? WHERE Seriescad = ? AND Rata = ? "
                                      "AND COALESCE(Distinta, 0) = 0 AND COALESCE(Banca, 0) = ?"),
                       {preso, voce.seriescad, voce.rata, voce.banca}));
            credito = Money();
        }
    }
}

void Registrazione::Avanza()
{
    ++m_progresso;
    if (Avanzamento) Avanzamento(m_progresso, m_massimo);
}

void Registrazione::Fatto(Fase fase)
{
    if (DopoFase) DopoFase(fase);
}

} // namespace documents
