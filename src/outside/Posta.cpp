/*
 * Keeps the outbox as a folder whose file names carry the recipient, so each listing rests on
 * parsing names. Prepara copies the parsed names into the local table Posta and reads them back
 * sorted, which groups the attachments by recipient. Sending moves the files into a folder of its
 * own, mails them from there, then deletes them or moves them back. The rename decides which
 * workstation gets a file.
 */
#include "outside/Posta.h"

#include "app/Settings.h"
#include "platform/db/Claim.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Error.h"
#include "platform/db/Transaction.h"
#include "platform/io/Smtp.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <filesystem>

namespace outside {

namespace {

const QStringList &Estensioni()
{
    static const QStringList estensioni = {QStringLiteral(".pdf"), QStringLiteral(".qrp"),
                                           QStringLiteral(".rtf"), QStringLiteral(".txt")};
    return estensioni;
}

bool NomeSicuro(const QString &nome)
{
    // The name is later joined to a folder path for moving, attaching and deleting, so whatever
    // could point outside that folder is refused. Two dots are refused anywhere in the name:
    // "a..b#C#x.pdf" is left out as well.
    if (nome.contains(QStringLiteral("..")) || nome.contains(u'/') || nome.contains(u'\\') ||
        nome.contains(u':'))
        return false;
    return std::none_of(nome.begin(), nome.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

std::optional<FilePosta> LeggiNomePosta(const QString &fileName)
{
    const qsizetype cancelletto = fileName.indexOf(u'#');
    if (cancelletto < 0 || !NomeSicuro(fileName)) return std::nullopt;
    const bool elencato =
        std::any_of(Estensioni().begin(), Estensioni().end(), [&](const QString &estensione) {
            return fileName.endsWith(estensione, Qt::CaseInsensitive);
        });
    if (!elencato) return std::nullopt;
    FilePosta file;
    file.file = fileName;
    file.email = fileName.left(cancelletto);
    file.tipo = fileName.mid(cancelletto + 1, 1);
    file.allegato = fileName.mid(cancelletto + 3);
    return file;
}

QList<FilePosta> FilePostaInUscita(const QString &cartella)
{
    QList<FilePosta> files;
    // QDir takes an empty path as the current directory, so without this test an unset folder
    // would list files from wherever the program runs.
    if (cartella.trimmed().isEmpty()) return files;
    const QDir dir(cartella);
    for (const QString &nome : dir.entryList(QDir::Files, QDir::Name)) {
        if (auto file = LeggiNomePosta(nome)) files.append(*file);
    }
    return files;
}

QList<FilePosta> FileDelDestinatario(const QString &cartella, const QString &email)
{
    QList<FilePosta> files;
    for (const FilePosta &file : FilePostaInUscita(cartella)) {
        if (file.email == email) files.append(file);
    }
    return files;
}

QList<Destinatario> Prepara(db::Database &local, db::Database &ditta, const QString &cartella)
{
    {
        // Emptying and refilling are one transaction, and the block ends it before the table is
        // read back.
        db::Transaction transazione(local);
        db::Query svuota(&local);
        svuota.SetSQL(QStringLiteral("delete from Posta"));
        svuota.ExecSQL();
        db::Query aggiungi(&local);
        aggiungi.SetSQL(QStringLiteral(
            "insert into Posta (Tipo, Email, Allegato, File) values (:tipo, :email, :allegato, :file)"));
        for (const FilePosta &file : FilePostaInUscita(cartella)) {
            aggiungi.ParamByName(QStringLiteral("tipo")).SetValue(file.tipo);
            aggiungi.ParamByName(QStringLiteral("email")).SetValue(file.email);
            aggiungi.ParamByName(QStringLiteral("allegato")).SetValue(file.allegato);
            aggiungi.ParamByName(QStringLiteral("file")).SetValue(file.file);
            aggiungi.ExecSQL();
        }
        transazione.Commit();
    }

    db::Query cliente(&ditta);
    cliente.SetSQL(QStringLiteral(
        "select nominativo from CLIENTI where Estremi = cast(:email as varchar(255)) order by nominativo"));
    db::Query fornitore(&ditta);
    fornitore.SetSQL(QStringLiteral("select Nominativo from FORNITORI where PostaElettronica = cast(:email "
                                    "as varchar(255)) order by Nominativo"));
    // Closed first because the same query runs again with another address for the next recipient.
    // Several matches give the first name in order.
    const auto nome = [](db::Query &query, const QString &email) {
        query.Close();
        query.ParamByName(QStringLiteral("email")).SetValue(email);
        query.Open();
        return query.IsEmpty() ? QString() : query.FieldAt(0).AsString();
    };

    QList<Destinatario> destinatari;
    db::Query righe(&local);
    righe.SetSQL(QStringLiteral("select * from Posta order by Tipo, Email"));
    righe.Open();
    for (; !righe.Eof(); righe.Next()) {
        FilePosta file;
        file.tipo = righe.FieldByName(QStringLiteral("Tipo")).AsString();
        file.email = righe.FieldByName(QStringLiteral("Email")).AsString();
        file.allegato = righe.FieldByName(QStringLiteral("Allegato")).AsString();
        file.file = righe.FieldByName(QStringLiteral("File")).AsString();
        // Only the address is compared, and only with the previous recipient, so the sort order
        // matters. Rows C/a, C/b, F/b give two recipients: b keeps type C and the customer's name
        // and also gets the F file. Rows C/a, C/b, F/a give three, with a listed twice.
        if (destinatari.isEmpty() || destinatari.last().email != file.email) {
            Destinatario destinatario;
            destinatario.tipo = file.tipo;
            destinatario.email = file.email;
            destinatario.nome = nome(file.tipo == QStringLiteral("C") ? cliente : fornitore, file.email);
            destinatari.append(destinatario);
        }
        destinatari.last().allegati.append(file);
    }
    return destinatari;
}

io::SmtpAccount AccountPosta()
{
    io::SmtpAccount account;
    account.host = app::Setting(QStringLiteral("SMTP")).trimmed();
    account.port = app::SettingInteger(QStringLiteral("PORTSMTP"));
    account.user = app::Setting(QStringLiteral("USERSMTP"));
    account.authenticate = app::SettingYes(QStringLiteral("AUTHSMTP"));
    // The password is read only when the account is to authenticate.
    if (account.authenticate) account.password = app::Setting(QStringLiteral("PASSWORDSMTP"));
    account.startTls = app::SettingYes(QStringLiteral("USESSLSMTP"));
    return account;
}

void EliminaFile(const QString &cartella, const QList<FilePosta> &files)
{
    const QDir dir(cartella);
    for (const FilePosta &file : files) {
        // A file already gone is passed over. The first that resists stops the loop: those before
        // it are deleted, those after it untouched.
        if (QFile::exists(dir.filePath(file.file)) && !QFile::remove(dir.filePath(file.file)))
            throw db::Error(QStringLiteral("Impossibile eliminare il file ") + dir.filePath(file.file) +
                            u'.');
    }
}

QString TestoStatoPosta(io::SmtpEvent evento)
{
    switch (evento) {
    case io::SmtpEvent::Connected:
        return QStringLiteral("Invio messaggio in corso..");
    case io::SmtpEvent::Securing:
        return QStringLiteral("Connessione protetta in corso..");
    case io::SmtpEvent::LoggingIn:
        return QStringLiteral("Autenticazione in corso..");
    case io::SmtpEvent::TransferStarted:
        return QStringLiteral("Invio di posta in corso....");
    case io::SmtpEvent::TransferEnded:
        return QStringLiteral("Messaggio inviato.");
    }
    return QString();
}

FileRivendicati RivendicaFile(const QString &cartella, const QList<FilePosta> &files)
{
    const QDir dir(cartella);
    FileRivendicati presi;
    // A hidden folder: never listed as a file of the outbox.
    presi.cartella =
        dir.filePath(QStringLiteral(".invio-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!QDir().mkpath(presi.cartella))
        throw db::Error(QStringLiteral("Impossibile creare la cartella ") + presi.cartella + u'.');
    for (const FilePosta &file : files) {
        std::error_code errore;
        // With the error_code form a failed rename does not throw: the file is left out of the
        // claimed ones and the rest are still tried. This is the normal course when another
        // workstation moved it first.
        std::filesystem::rename(QFile::encodeName(dir.filePath(file.file)).toStdString(),
                                QFile::encodeName(QDir(presi.cartella).filePath(file.file)).toStdString(),
                                errore);
        if (!errore) presi.files.append(file);
    }
    return presi;
}

void RestituisciFile(const QString &cartella, const FileRivendicati &presi)
{
    const QDir dir(cartella);
    for (const FilePosta &file : presi.files) {
        std::error_code errore;
        std::filesystem::rename(QFile::encodeName(QDir(presi.cartella).filePath(file.file)).toStdString(),
                                QFile::encodeName(dir.filePath(file.file)).toStdString(), errore);
    }
    // rmdir removes only an empty folder, so a file that could not be moved back stays there and
    // is not lost.
    QDir().rmdir(presi.cartella);
}

void InviaPosta(const io::SmtpAccount &account, const Messaggio &messaggio, const QString &cartella,
                const QString &email, const QList<FilePosta> &elencati,
                const std::function<void(const QString &)> &stato)
{
    const FileRivendicati presi = RivendicaFile(cartella, elencati);
    if (presi.files.isEmpty()) {
        // Claiming nothing still created the folder; giving back an empty list just removes it.
        RestituisciFile(cartella, presi);
        throw db::ItemTaken(QStringLiteral("Nessun allegato da inviare a %1: già inviati o eliminati da "
                                           "un'altra postazione.")
                                .arg(email));
    }
    const QList<FilePosta> &files = presi.files;
    io::SmtpMessage mail;
    mail.from = messaggio.da;
    mail.to = email;
    mail.cc = messaggio.cc;
    mail.subject = QStringLiteral("Documenti");
    mail.bodyLines = messaggio.testo;
    if (messaggio.ricevuta) mail.receiptTo = messaggio.da;
    // Attachment paths must point into the send's folder, since the files have left the outbox by
    // now.
    const QDir dir(presi.cartella);
    for (const FilePosta &file : files) {
        if (messaggio.nomiAllegati) mail.bodyLines.append(file.allegato);
        mail.attachments.append(dir.filePath(file.file));
    }
    io::SmtpProgress avanzamento;
    // Calling an empty std::function would throw, so the wrapper is made only when the caller
    // passed one. It refers to `stato`, which lasts as long as this call.
    if (stato) avanzamento = [&stato](io::SmtpEvent evento) { stato(TestoStatoPosta(evento)); };
    try {
        // Whatever leaves SendMail as an exception, not only an SmtpError, puts the files back
        // before it goes on to the caller.
        io::SendMail(account, mail, avanzamento);
    } catch (...) {
        RestituisciFile(cartella, presi);
        throw;
    }
    // This must stay outside the try: the message has gone, and files put back in the outbox now
    // would be sent a second time. When a deletion throws, what is left stays in the send's
    // folder, out of the outbox listing.
    EliminaFile(presi.cartella, files);
    QDir().rmdir(presi.cartella);
}

} // namespace outside
