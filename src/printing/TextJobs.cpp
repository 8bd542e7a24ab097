/*
 * Turns the document held by the print dialog into bytes for a text device and sends them. Each
 * report function fills in the job's description at once but leaves reading the buffers, laying
 * out the text and sending it to a lambda that runs when the job is printed. That lambda holds a
 * plain pointer to the dialog, so the dialog must outlive the job. The layouts work from a
 * DocumentoTesto filled here, which keeps database, settings and device access on this side. A
 * failed send is raised as rep::Error after the print job is cancelled or the port closed.
 */
#include "printing/TextJobs.h"

#include "app/Dati.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "platform/db/Avanti.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/io/RawPrinter.h"
#include "platform/io/SerialPort.h"
#include "platform/report/Error.h"
#include "printing/Openers.h"
#include "printing/PrintBuffer.h"
#include "printing/RDialog.h"
#include "printing/RepVert.h"
#include "printing/TextModels.h"

#include <QSqlQuery>

namespace printing {

std::function<QDateTime()> OrologioScontrino = [] { return QDateTime::currentDateTime(); };

namespace {

// The document as the text models read it: the buffer's rows, the dialog's context, the
// company's identity, and what the models look up (the model's code column, packaging codes).
DocumentoTesto LeggiDocumento(TQRDialog &dialogo)
{
    // Reading moves the cursors of the four tables and leaves each on its first record. Just the
    // first row of Table1 is used as the header; with no row the header stays empty and its
    // numbers read as 0.
    BufferDocumento &buffer = dialogo.Buffer();
    DocumentoTesto d;
    const QList<QVariantHash> testata = RigheBuffer(*buffer.Table1);
    if (!testata.isEmpty()) d.testata = testata.first();
    d.righe = RigheTesto(*buffer.Table2);
    d.iva = RigheBuffer(*buffer.Table3);
    d.scadenze = RigheBuffer(*buffer.Table4);
    d.intestatario = dialogo.IntestatarioDocumento;
    d.descrizionePagamento = dialogo.DescrizionePagamento;
    d.nomeAgente = dialogo.NomeAgente;
    d.descrizioneDivisa = dialogo.DescrizioneDivisa;
    d.nomeVettore = dialogo.NomeVettore;
    d.descrizioneSpesa1 = dialogo.DescrizioneSpesa1;
    for (const char *colonna : {"User_Name", "User_Ind", "User_Citta", "User_Telefono", "User_Fax",
                                "User_CCIAA", "User_Trib", "User_Iva"})
        d.ditta.insert(QString::fromLatin1(colonna), app::SettingValue(QString::fromLatin1(colonna)));
    // An empty session format leaves formatoPrezzo as DocumentoTesto was constructed with it.
    const QString formato = app::CurrentSession().formats.editPrezzo;
    if (!formato.isEmpty()) d.formatoPrezzo = formato;

    db::Database &main = *Dati->Database2;
    const QString modello = d.testata.value(QStringLiteral("Documento")).toString();
    d.codiceEan =
        main.SelectValue(QStringLiteral("SELECT STAMPACODICE FROM MODELLI WHERE CODICE = ?"), {modello})
            .toString()
            .trimmed() == QLatin1String("Codice EAN");
    QSqlQuery imballi = main.Run(QStringLiteral("SELECT COD_IMB, ID_IMB FROM IMBALLI"));
    while (db::Avanti(imballi))
        d.imballi.insert(imballi.value(0).toInt(), imballi.value(1).toString());
    return d;
}

app::ReportJob JobTesto(const app::ReportContext &context, QByteArray (*modello)(const DocumentoTesto &))
{
    TQRDialog &dialogo = DialogoDocumento(context);
    app::ReportJob job;
    job.description = QStringList{RigaDocumento(*dialogo.Buffer().Table1), dialogo.IntestatarioDocumento};
    // The lambda runs after this function has returned, so it keeps the dialog's address by value.
    // The buffers are read at that moment, and changes made to them after the job was created are
    // printed.
    TQRDialog *owner = &dialogo;
    job.direct = [owner, modello] {
        StampaSuStampantePredefinita(modello(LeggiDocumento(*owner)), QStringLiteral("Stampa Documento"));
    };
    return job;
}

} // namespace

void StampaSuStampantePredefinita(const QByteArray &stream, const QString &titolo)
{
    io::RawPrinter stampante;
    stampante.DocumentTitle = titolo;
    // Text documents always go to the default printer, whatever the dialog offers.
    const bool stampato = stampante.UseDefaultPrinter() && stampante.BeginDoc() &&
                          stampante.WriteBuffer(stream.constData(), stream.size()) == stream.size() &&
                          stampante.EndDoc();
    // The chain stops at the first step that fails, and a write shorter than the stream counts as
    // a failure too.
    if (!stampato) {
        // Read before AbortDoc, so that cancelling the job cannot replace the message of the step
        // that failed.
        const QString errore = stampante.LastError();
        stampante.AbortDoc();
        throw rep::Error(errore);
    }
}

app::ReportJob ReportModello2(const app::ReportContext &context)
{
    return JobTesto(context, &StreamModello2);
}

app::ReportJob ReportModello3(const app::ReportContext &context)
{
    return JobTesto(context, &StreamModello3);
}

app::ReportJob ReportModello4(const app::ReportContext &context)
{
    return JobTesto(context, &StreamModello4);
}

app::ReportJob ReportKP3002(const app::ReportContext &context)
{
    TQRDialog &dialogo = DialogoDocumento(context);
    app::ReportJob job;
    job.description = QStringList{RigaDocumento(*dialogo.Buffer().Table1), dialogo.IntestatarioDocumento};
    TQRDialog *owner = &dialogo;
    job.direct = [owner] {
        db::Table &preferiti = *Dati->Preferiti;
        OpzioniScontrino opzioni;
        opzioni.codice =
            preferiti.FieldByName(QStringLiteral("InformazioniScontrino")).AsString().trimmed() ==
            QLatin1String("Codice");
        opzioni.idScontrino = preferiti.FieldByName(QStringLiteral("IdScontrino")).AsBoolean();
        opzioni.adesso = OrologioScontrino();
        const QByteArray scontrino = StreamScontrino(LeggiDocumento(*owner), opzioni);

        // The receipt is complete before the port is opened, so a failure while reading the
        // document leaves the device untouched.
        io::SerialPort porta;
        const int baud = preferiti.FieldByName(QStringLiteral("BaudCassa")).AsInteger();
        const int numero = preferiti.FieldByName(QStringLiteral("PortaCassa")).AsInteger();
        // Zero or negative settings fall back to 9600 baud and port 1.
        porta.Baud = baud > 0 ? baud : 9600;
        porta.Port = numero > 0 ? numero : 1;
        const bool stampato = porta.OpenPort() && porta.SendText(scontrino);
        // Kept before ClosePort and thrown after it, so the port is closed on failure as well and
        // the message is that of the failed step.
        const QString errore = porta.LastError();
        porta.ClosePort();
        if (!stampato) throw rep::Error(errore);
    };
    return job;
}

} // namespace printing
