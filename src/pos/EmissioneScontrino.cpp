/*
 * Gathers the till settings, the line options and the content of a document, then delivers the
 * receipt in the form the configured model takes. LeggiImpostazioni comes first, because
 * LeggiOpzioni and both issuing functions work from its result. LeggiDocumento copies the form's
 * working tables into plain values, so the line builders never move a dataset. EmettiScontrino and
 * EmettiAcconto then choose between InviaSeriale, for a till on a serial port, and ConsegnaFile,
 * for a command file read by a driver program.
 */
#include "pos/EmissioneScontrino.h"

#include "app/Dati.h"
#include "documents/Tabelle.h"
#include "platform/core/Motivo.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/io/CassaSeriale.h"
#include "platform/io/Comando.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalResult.h"
#include "pos/Periferiche.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

#include <cerrno>

namespace pos {

namespace {

// A code without a row gives an invalid QVariant, not zero, so a missing department can still be
// told from department 0.
QVariant RepartoIva(db::Database &main, int codIva)
{
    QSqlQuery q = main.Run(QStringLiteral("SELECT REPARTO FROM IVA WHERE COD_IVA = ?"), {codIva});
    return db::Avanti(q) ? q.value(0) : QVariant();
}

db::Field &F(db::Dataset &ds, const char *nome)
{
    return ds.FieldByName(QLatin1String(nome));
}

} // namespace

ImpostazioniCassa LeggiImpostazioni(TDati &dati)
{
    db::Table &p = *dati.Preferiti;
    ImpostazioniCassa i;
    i.modello = F(p, "ModelloCassa").AsString();
    // An empty setting keeps the serial component's design values (COM1, 9600).
    i.porta = F(p, "PortaCassa").IsNull() ? 1 : F(p, "PortaCassa").AsInteger();
    i.baud = F(p, "BaudCassa").IsNull() ? 9600 : F(p, "BaudCassa").AsInteger();
    i.timeout = F(p, "Timeout").Value();
    // Only the exact text "Codice" switches this on; an empty setting or a different spelling
    // leaves the description on the receipt lines.
    i.testoCodice = F(p, "InformazioniScontrino").AsString() == QLatin1String("Codice");
    i.idScontrino = F(p, "IdScontrino").AsBoolean();
    i.dettaglio = F(p, "DettaglioScontrino").AsBoolean();
    i.fileScontrino = F(p, "PosScontrino").AsString();
    i.programma = F(p, "PosTxDati").AsString();
    i.aliquotaIvaStandard = F(p, "AliquotaIvaStandard").AsInteger();
    return i;
}

OpzioniScontrino LeggiOpzioni(db::Database &main, const QString &divisa,
                              const ImpostazioniCassa &impostazioni)
{
    OpzioniScontrino o;
    o.testoCodice = impostazioni.testoCodice;
    o.idScontrino = impostazioni.idScontrino;
    o.decimali =
        main.SelectValue(QStringLiteral("SELECT DECIMALI FROM DIVISE WHERE DIV = ?"), {divisa}).toInt();
    o.repartoStandard = RepartoIva(main, impostazioni.aliquotaIvaStandard);
    return o;
}

DocumentoScontrino LeggiDocumento(documents::TabelleDocumento &tabelle, db::Database &main)
{
    DocumentoScontrino doc;
    db::Table &t = *tabelle.Int;
    doc.documento = F(t, "Documento").AsString();
    doc.numero = F(t, "Numero").AsInteger();
    doc.arrotondamento = F(t, "Arrotondamento").AsFloat();
    doc.crediti = F(t, "Crediti").AsFloat();

    // One query per distinct VAT code: forty lines with two codes cost two queries. The test is
    // contains() and not the value, so a code without a department is remembered too.
    QHash<int, QVariant> reparti;
    db::Table &mov = *tabelle.Mov;
    // The loop moves the form's own cursor, so the current row is kept here and restored while the
    // controls are still disabled; the user stays on the same line. The VAT table below is walked
    // the same way.
    const db::Bookmark righe = mov.GetBookmark();
    {
        db::DisabledControls fermo(mov);
        for (mov.First(); !mov.Eof(); mov.Next()) {
            RigaDocumento r;
            r.colli = F(mov, "Colli").AsFloat();
            r.confezione = F(mov, "Confezione").AsFloat();
            r.unitarioIC = F(mov, "UnitarioIC").AsFloat();
            r.importoIC = F(mov, "ImportoIC").AsFloat();
            r.sc1 = F(mov, "Sc1").AsFloat();
            r.interno = F(mov, "Interno").AsString();
            r.descrizione = F(mov, "Descrizione").AsString();
            const int codIva = F(mov, "Cod_Iva").AsInteger();
            if (!reparti.contains(codIva)) reparti.insert(codIva, RepartoIva(main, codIva));
            r.reparto = reparti.value(codIva);
            doc.righe << r;
        }
        mov.GotoBookmark(righe);
    }
    db::Table &iva = *tabelle.Iva;
    const db::Bookmark riepilogo = iva.GetBookmark();
    {
        db::DisabledControls fermo(iva);
        for (iva.First(); !iva.Eof(); iva.Next()) {
            RigaIva r;
            r.imponibileNetto = F(iva, "ImponibileNetto").AsFloat();
            r.imposta = F(iva, "Imposta").AsFloat();
            r.repIva = F(iva, "RepIva").Value();
            doc.iva << r;
        }
        iva.GotoBookmark(riepilogo);
    }
    return doc;
}

// Only "Riprova" gives true; any other way out of the message counts as giving up the port.
bool ChiediRiprova(const QString &messaggio)
{
    return ui::MessageDlg(messaggio, ui::DialogType::Error, ui::Button::Retry | ui::Button::Cancel) ==
           ui::mrRetry;
}

bool InviaSeriale(const ImpostazioniCassa &impostazioni, const QList<QByteArray> &righe, const Invio &invio)
{
    // Leaves before the port is configured, so a receipt without lines cannot raise the retry
    // question.
    if (righe.isEmpty()) return true;
    io::CassaSeriale cassa;
    cassa.Port = impostazioni.porta;
    cassa.Baud = impostazioni.baud;
    cassa.Passi = io::CassaSeriale::PassiDiTimeout(impostazioni.timeout);
    cassa.Riprova = invio.riprova;
    cassa.Avanzamento = invio.avanzamento;
    return cassa.Invia(righe);
}

// The two steps fail differently: without the file there is no receipt, so the caller gets an
// exception; a driver that does not start only gives a warning, because the file is already
// complete.
void ConsegnaFile(const ImpostazioniCassa &impostazioni, const QStringList &righe)
{
    const QString messaggio =
        QStringLiteral("Impossibile scrivere il file scontrino \"%1\"").arg(impostazioni.fileScontrino);
    if (impostazioni.fileScontrino.isEmpty())
        throw db::Error(io::ConMotivo(messaggio, QString(), io::Causa::Mancante));
    // Written aside and renamed, so that a driver still reading the previous receipt never meets
    // half of the new one.
    try {
        io::WriteFilesTogether({{impostazioni.fileScontrino, FileComandi(righe)}});
    } catch (const io::WriteError &errore) {
        // errno is saved at once, since the folder test on the next line makes system calls that
        // can overwrite it. A missing folder then takes precedence over the saved code as the
        // reported cause.
        const int codice = errno;
        const bool cartella = QFileInfo(impostazioni.fileScontrino).absoluteDir().exists();
        throw db::Error(io::ConMotivo(messaggio, errore.Message(),
                                      cartella ? io::CausaDiErrno(codice) : io::Causa::Mancante));
    }
    try {
        // Only the program part of the configured command line is used; arguments written in the
        // setting are dropped.
        io::AvviaStaccato(io::LeggiRigaComando(impostazioni.programma).programma, {});
    } catch (const db::Error &errore) {
        // The receipt is in its file; the user starts the driver once it is fixed.
        ui::MessageDlg(QString::fromUtf8(errore.what()), ui::DialogType::Warning, ui::mbOk);
    }
}

// The confirmation is not tested here but handed to the line builders. For the file models
// ConsegnaFile runs whatever they return, so even an empty list rewrites the file and starts the
// driver.
void EmettiScontrino(const ImpostazioniCassa &impostazioni, const DocumentoScontrino &documento,
                     const OpzioniScontrino &opzioni, bool confermato, bool analitico, const Invio &invio)
{
    const QString &m = impostazioni.modello;
    if (m == kSidSmart) {
        ConsegnaFile(impostazioni, RigheSid(documento, opzioni, confermato, analitico));
    } else if (m == kIbmEntry01) {
        InviaSeriale(impostazioni, RigheIbm(documento, opzioni, confermato, analitico), invio);
    } else if (m == kHostSystem) {
        ConsegnaFile(impostazioni, RigheHost(documento, opzioni, confermato, analitico));
    } else if (m == kDitronDs280) {
        ConsegnaFile(impostazioni, RigheDitron(documento, opzioni, confermato, analitico));
    }
}

void EmettiAcconto(const ImpostazioniCassa &impostazioni, const OpzioniScontrino &opzioni, bool confermato,
                   double importo, const Invio &invio)
{
    if (!confermato) return;
    if (impostazioni.modello == kIbmEntry01) {
        // Works on a copy because the caller's Invio is const and may serve again; the retry
        // question stays, only the progress step is removed.
        Invio senzaContatore = invio;
        senzaContatore.avanzamento = {};
        InviaSeriale(impostazioni, RigheAccontoIbm(importo, opzioni.repartoStandard), senzaContatore);
    } else if (impostazioni.modello == kHostSystem) {
        ConsegnaFile(impostazioni, {RigaAccontoHost(importo)});
    }
}

} // namespace pos
