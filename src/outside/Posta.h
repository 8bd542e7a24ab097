#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace db {
class Database;
}
namespace io {
struct SmtpAccount;
enum class SmtpEvent;
} // namespace io

// The e-mail outbox: files named address + "#" + type + "#" + attachment name in the folder
// PathSMTP, listed by recipient and sent one message per recipient or per file.
namespace outside {

struct FilePosta {
    QString file; // the whole file name, without folder
    QString email;
    QString tipo;     // "C" customer, "F" supplier, or whatever letter the name holds
    QString allegato; // from the third character after the first "#"
};

// The parts of an outbox file name; nothing for a name without "#", without one of the four
// listed extensions, or holding separators, "..", a drive or control characters.
std::optional<FilePosta> LeggiNomePosta(const QString &fileName);

// The listed files of the folder in name order; none for an empty or missing folder.
QList<FilePosta> FilePostaInUscita(const QString &cartella);

struct Destinatario {
    QString tipo;
    QString email;
    QString nome; // of the customer (type "C") or supplier (others) with that address
    QList<FilePosta> allegati;
    QString Didascalia() const { return nome + QStringLiteral(" (") + email + u')'; }
};

// Refills the Local table Posta from the folder and reads it back by type and address: one
// recipient per run of rows with the same address. Names come from the company's CLIENTI and
// FORNITORI (the first in name order; empty when there is none).
QList<Destinatario> Prepara(db::Database &local, db::Database &ditta, const QString &cartella);

// The mail account of the settings record: TLS and the password as UseSSLSMTP and AuthSMTP ask.
io::SmtpAccount AccountPosta();

struct Messaggio {
    QString da; // User_Mail
    QString cc; // the workstation's UserMail
    bool ricevuta = false;
    QStringList testo;
    bool nomiAllegati = true; // the attachment names as further lines of the body
};

// The status line of the outbox for what the mail client is doing.
QString TestoStatoPosta(io::SmtpEvent evento);

// Files claimed for one message: moved out of the outbox into a folder of this send alone, so
// that another workstation sending them at the same moment, or a window still listing them
// later, finds them gone. Moving a file within its folder is one step of the file system: of two
// workstations, one finds the file, the other nothing.
struct FileRivendicati {
    QString cartella; // of this send
    QList<FilePosta> files;
};
FileRivendicati RivendicaFile(const QString &cartella, const QList<FilePosta> &files);
// Puts claimed files back into the outbox (a send that failed) and removes the send's folder.
void RestituisciFile(const QString &cartella, const FileRivendicati &presi);

// Sends one message with the files listed to the address, then deletes them: only the files
// claimed (RivendicaFile) go, and with none left db::ItemTaken says so and nothing is sent.
// Throws io::SmtpError when the server did not accept it (the files go back to the outbox) and
// db::Error when a sent file could not be deleted. `stato` hears the client's status texts as
// they come.
void InviaPosta(const io::SmtpAccount &account, const Messaggio &messaggio, const QString &cartella,
                const QString &email, const QList<FilePosta> &files,
                const std::function<void(const QString &)> &stato = {});

// The outbox files whose address is exactly this one, whatever their type.
QList<FilePosta> FileDelDestinatario(const QString &cartella, const QString &email);

// Deletes the files; db::Error naming the first that would not go.
void EliminaFile(const QString &cartella, const QList<FilePosta> &files);

} // namespace outside
