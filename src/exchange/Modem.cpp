/*
 * Packs waiting exchange files into numbered ZIP archives, moves archives to and from an FTP
 * server, and unpacks those received. ControlloSpedizione claims files by renaming them into a
 * private folder, zips them under a provisional name, then numbers the archives and puts them in
 * the upload folder, where Modem::Invia finds them. A Modem session starts with Logon, and Elenca
 * must run before the calls that use logs, since LogDi searches the lists it stored. Ricevi fills
 * the download folder that EstraiArchivi empties. The twelve-character archive name carries the
 * routing: PacchettoZip composes it and Classifica reads it back by position.
 */
#include "exchange/Modem.h"

#include "app/Dati.h"
#include "app/Settings.h"
#include "exchange/Cartelle.h"
#include "platform/db/Database.h"
#include "platform/io/FtpClient.h"
#include "platform/io/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtDebug>

#include <curl/curl.h>

#include <optional>
#include <stdexcept>

namespace exchange {

namespace {

// An empty folder stays empty: adding the slash would turn a blank setting into the root of the
// file system.
QString ConSeparatore(QString cartella)
{
    if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/'))) cartella += QLatin1Char('/');
    return cartella;
}

// Numbers are padded to at least two digits, so "7" becomes "07" while "123" keeps all three. Text
// that is not a number is trimmed and cut to two characters, so "ABC" gives "AB".
QString DueCifre(const QString &valore)
{
    bool numero = false;
    const int n = valore.trimmed().toInt(&numero);
    return numero ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : valore.trimmed().left(2);
}

// The names of a folder matching any of the masks ("art*.*;ean*.*"), ignoring case, sorted.
QStringList FileMaschere(const QString &cartella, const QString &maschere)
{
    QStringList nomi;
    for (const QString &maschera : maschere.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        nomi << FileCartella(cartella, maschera);
    nomi.sort();
    // A name can match two masks, as "05.docart1.db" matches both *doc*.* and *art*.*, but it has
    // to be claimed and packed once.
    nomi.removeDuplicates();
    return nomi;
}

// A file taken out of the folder other workstations pack from: where it was and where it is.
struct FilePreso {
    QString origine, preso;
};

// One archive's files, claimed and packed under a provisional name, waiting for its number.
struct Pacco {
    QString destinazione;
    QString per; // whom it is for, as the messages say it
    QList<FilePreso> file;
    QString provvisorio;
};

// Puts the files back where they were, so that a later packaging takes them again. Those that
// cannot go back are named in `errori`, with where they are.
void Restituisci(const QList<FilePreso> &file, QStringList &errori)
{
    // QFile::rename does not overwrite. If a new file with the same name has appeared in the
    // meantime, it is kept and the claimed one stays in the private folder, reported by its path.
    for (const FilePreso &f : file)
        if (!QFile::rename(f.preso, f.origine))
            errori << QStringLiteral("Il file %1 non è tornato al suo posto: si trova in %2.")
                          .arg(QFileInfo(f.origine).fileName(), f.preso);
}

// The private folder of one packaging, beside the files it takes: a rename into it claims a file,
// and only one workstation's rename can succeed.
class Lavoro {
public:
    // `cartella` must end with the separator, because the folder template is appended to it as
    // plain text. QTemporaryDir replaces the X's with a unique suffix, so each packaging gets a
    // folder of its own.
    explicit Lavoro(const QString &cartella) : m_dir(cartella + QStringLiteral(".spedizione-XXXXXX"))
    {
        // What it still holds at the end is never thrown away: a file that could not go back.
        m_dir.setAutoRemove(false);
    }
    ~Lavoro()
    {
        if (!m_dir.isValid()) return;
        // rmdir removes only empty folders. A subfolder still holding a file that could not go
        // back therefore survives, and so does the private folder around it.
        for (const QString &sotto : QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(m_dir.path()).rmdir(sotto);
        QDir().rmdir(m_dir.path());
    }
    bool Valido() const { return m_dir.isValid(); }

    // Claims the files (origin, name in the archive) for `destinazione` and packs them under a
    // provisional name. Files another workstation took first are left to it; when nothing is left,
    // or the archive cannot be written, there is no parcel and the files are back in their place.
    std::optional<Pacco> Prepara(const QString &destinazione, const QList<QPair<QString, QString>> &file,
                                 const QString &per, QStringList &errori)
    {
        // The counter advances even when the call fails, so a later parcel does not reuse the
        // subfolder or the provisional name of an earlier one.
        const QString cartella = m_dir.filePath(QString::number(m_parcelli++));
        if (!QDir().mkdir(cartella)) {
            errori << QStringLiteral(
                          "Il file da spedire %1 non è stato preparato: impossibile scrivere in %2. "
                          "I file restano al loro posto per la prossima spedizione.")
                          .arg(per, m_dir.path());
            return std::nullopt;
        }
        Pacco pacco;
        pacco.destinazione = destinazione;
        pacco.per = per;
        QStringList percorsi;
        for (const auto &[origine, nome] : file) {
            const QString preso = cartella + QLatin1Char('/') + nome;
            // A failed rename is read in two ways. If the origin is gone, another workstation
            // claimed it and nothing is reported. If it is still there, it could not be moved: the
            // user is told, and the remaining files are still tried.
            if (QFile::rename(origine, preso)) {
                pacco.file << FilePreso{origine, preso};
                percorsi << preso;
            } else if (QFile::exists(origine)) {
                errori << QStringLiteral("Il file %1 da spedire %2 non può essere preparato: resta in %3.")
                              .arg(QFileInfo(origine).fileName(), per, QFileInfo(origine).absolutePath());
            }
        }
        if (pacco.file.isEmpty()) return std::nullopt;
        // The provisional archive sits beside the subfolder, "0.ZIP" next to "0", and so outside
        // the folder of files it packs. It stays out of the upload folder until Consegna names it,
        // so Modem::InAttesa cannot list it half written.
        pacco.provvisorio = cartella + QStringLiteral(".ZIP");
        try {
            io::ScriviZip(pacco.provvisorio, percorsi);
        } catch (const std::exception &errore) {
            qWarning().noquote() << errore.what();
            Restituisci(pacco.file, errori);
            errori << QStringLiteral("Il file da spedire %1 non è stato preparato: impossibile scrivere "
                                     "l'archivio. I file restano al loro posto per la prossima spedizione.")
                          .arg(per);
            return std::nullopt;
        }
        return pacco;
    }

private:
    QTemporaryDir m_dir;
    int m_parcelli = 0;
};

// Gives the parcels their names with one exchange number, taken only now that there are archives
// to carry it, and deletes their files. A parcel that cannot take its name gives its files back.
void Consegna(const QList<Pacco> &pacchi, const ImpostazioniModem &impostazioni, const Spedizione &spedizione,
              QStringList &archivi, QStringList &errori)
{
    // Leaving here keeps the exchange counter untouched when no parcel was made.
    if (pacchi.isEmpty()) return;
    int numero = 0;
    try {
        numero = spedizione.numero();
    } catch (...) {
        // Without a number no parcel can be named, so the provisional archives are deleted and the
        // claimed files put back before the exception goes on to the caller.
        for (const Pacco &pacco : pacchi) {
            QFile::remove(pacco.provvisorio);
            Restituisci(pacco.file, errori);
        }
        throw;
    }
    for (const Pacco &pacco : pacchi) {
        // All parcels of one call share the number and differ by destination: with number 41 and
        // sender "01", shops 05 and 07 get 05004101.ZIP and 07004101.ZIP.
        const QString archivio =
            impostazioni.cartellaUpload + PacchettoZip(pacco.destinazione, numero, impostazioni.pdvProprio);
        // QFile::rename fails when the target exists, so an archive left under the same name is
        // removed first and replaced.
        QFile::remove(archivio);
        if (!QFile::rename(pacco.provvisorio, archivio)) {
            QFile::remove(pacco.provvisorio);
            Restituisci(pacco.file, errori);
            errori << QStringLiteral(
                          "Il file da spedire %1 non è stato preparato: impossibile scrivere "
                          "l'archivio %2. I file restano al loro posto per la prossima spedizione.")
                          .arg(pacco.per, archivio);
            // The other parcels still go out with the same number; only this recipient's files
            // wait for the next packaging.
            continue;
        }
        // The claimed files are deleted only once the archive has its final name. Until then they
        // are what Restituisci needs to undo the packaging.
        for (const FilePreso &f : pacco.file)
            QFile::remove(f.preso);
        archivi << archivio;
    }
}

// One general step: every matching file of the upload folder into one archive.
void PassoGenerale(const ImpostazioniModem &impostazioni, const Spedizione &spedizione,
                   const QString &maschere, const QString &domanda, const QString &per, QStringList &archivi,
                   QStringList &errori)
{
    const QStringList nomi = FileMaschere(impostazioni.cartellaUpload, maschere);
    // The folder is listed before asking, so the user gets no question when there is nothing to
    // pack. Refusing leaves the files untouched, because nothing has been claimed yet.
    if (nomi.isEmpty() || !spedizione.chiedi(domanda)) return;
    QList<QPair<QString, QString>> file;
    for (const QString &nome : nomi)
        file << qMakePair(impostazioni.cartellaUpload + nome, nome);
    // Must stay alive until Consegna returns: the claimed files and the provisional archive are
    // inside its folder, and its destructor clears away the emptied folders.
    Lavoro lavoro(impostazioni.cartellaUpload);
    if (!lavoro.Valido()) {
        errori << QStringLiteral("Il file da spedire %1 non è stato preparato: impossibile scrivere in %2.")
                      .arg(per, impostazioni.cartellaUpload);
        return;
    }
    QList<Pacco> pacchi;
    // Files may have been claimed by another workstation while the question was open. Prepara then
    // gives no parcel, and Consegna returns on the empty list without taking a number.
    if (auto pacco = lavoro.Prepara(DueCifre(impostazioni.modemId), file, per, errori)) pacchi << *pacco;
    Consegna(pacchi, impostazioni, spedizione, archivi, errori);
}

bool NomeServerUsabile(const QString &nome)
{
    // Twelve characters are an eight-character stem, a dot and a three-letter extension, the
    // layout Classifica cuts by position. Since the name is also appended to local folders, one
    // containing two dots in a row, such as "0500..01.ZIP", is refused.
    return nome.size() == 12 && io::NomeVoceSicuro(nome) && !nome.contains(QLatin1String(".."));
}

} // namespace

ImpostazioniModem LeggiImpostazioniModem()
{
    using app::Setting;
    ImpostazioniModem i;
    i.provider = Setting(QStringLiteral("MODEMPROVIDER"));
    i.host = Setting(QStringLiteral("MODEMHOST"));
    i.utente = Setting(QStringLiteral("MODEMUSERID"));
    i.password = Setting(QStringLiteral("MODEMPASSWORD"));
    i.provider2 = Setting(QStringLiteral("MODEMPROVIDER2"));
    i.host2 = Setting(QStringLiteral("MODEMHOST2"));
    i.utente2 = Setting(QStringLiteral("MODEMUSERID2"));
    i.password2 = Setting(QStringLiteral("MODEMPASSWORD2"));
    i.cartellaRemota = Setting(QStringLiteral("MODEMFOLDER"));
    i.cartellaUpload = CartellaUpload();
    i.cartellaDownload = CartellaDownload();
    i.modemId = Setting(QStringLiteral("MODEMID"));
    i.connetti = app::SettingYes(QStringLiteral("MODEMCONNETTI"));
    i.abilitaLog = app::SettingYes(QStringLiteral("ABILITALOG"));
    i.timeout = app::SettingInteger(QStringLiteral("MODEMTIMEOUT"));
    i.timeout2 = app::SettingInteger(QStringLiteral("MODEMTIMEOUT2"));
    i.nielsenActive = app::SettingYes(QStringLiteral("NIELSENACTIVE"));
    i.nielsenHost = Setting(QStringLiteral("NIELSENHOST"));
    i.nielsenUtente = Setting(QStringLiteral("NIELSENUSERID"));
    i.nielsenPassword = Setting(QStringLiteral("NIELSENPASSWORD"));
    i.nielsenPath = ConSeparatore(Setting(QStringLiteral("NIELSENPATH")));
    // Without an open second database the shop code stays empty. Otherwise it is trimmed and cut
    // to two characters, because it is compared with two-character pieces of archive names and log
    // lines.
    if (Dati && Dati->Database2)
        i.pdvProprio = Dati->Database2
                           ->SelectValue(QStringLiteral("select first 1 pdv from depositi where num_mag = ?"),
                                         {app::SettingInteger(QStringLiteral("MAGRIF"))})
                           .toString()
                           .trimmed()
                           .left(2);
    return i;
}

// Only the configured names are trimmed, so `entry` must arrive without surrounding spaces. When
// neither provider matches, the result keeps `trovata` false and an empty logon.
ConnessioneModem Configura(const ImpostazioniModem &impostazioni, const QString &entry)
{
    ConnessioneModem connessione;
    if (entry.compare(impostazioni.provider.trimmed(), Qt::CaseInsensitive) == 0)
        connessione = {true, impostazioni.host, impostazioni.utente, impostazioni.password};
    // An empty secondary entry is one not configured: with no dial-up entries the empty name must
    // reach the primary settings, as installations without a modem have them.
    if (!impostazioni.provider2.trimmed().isEmpty() &&
        entry.compare(impostazioni.provider2.trimmed(), Qt::CaseInsensitive) == 0)
        connessione = {true, impostazioni.host2, impostazioni.utente2, impostazioni.password2};
    return connessione;
}

QString PacchettoZip(const QString &destinazione, int numero, const QString &mittente)
{
    // The width of four is a minimum: 12 becomes "0012". With two-character codes, destination
    // "05" and sender "01" give "05001201.ZIP", the twelve characters that NomeServerUsabile
    // requires.
    return destinazione + QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0')) + mittente +
           QStringLiteral(".ZIP");
}

int PrendiNumeroScambio()
{
    // The counter hands out the advanced value; the archive carries the value as it was stored.
    // Both 0 and 9000 advance to 1, so the stored value read first tells them apart.
    const int letto = Dati->Database1
                          ->SelectValue(QStringLiteral(
                              "select first 1 coalesce(aggiornamento, 0) from puntatori order by id"))
                          .toInt();
    const int nuovo = Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
    // A stored 41 advances to 42 and gives 41. When the advanced value is 1, a stored 0 gives 0
    // and a stored 9000 gives 9000.
    if (nuovo != 1) return nuovo - 1;
    return letto >= 9000 ? letto : 0;
}

QStringList ControlloSpedizione(const ImpostazioniModem &impostazioni, const Spedizione &spedizione)
{
    QStringList archivi;
    // With no upload folder the paths below would be built from bare file names, so nothing is
    // asked or packed.
    if (impostazioni.cartellaUpload.isEmpty()) return archivi;
    QStringList errori;

    // Per-shop step: "05.Art10012.db" goes to shop 05 as Art10012.db. Each recipient's files are
    // taken into a folder of their own, so that two recipients' files of the same name never meet.
    const QString fatture = ConSeparatore(CartellaFatture(impostazioni.cartellaUpload));
    const QStringList perNegozio = FileMaschere(fatture, QStringLiteral("*doc*.*;*art*.*;*ean*.*;*gar*.*"));
    QMap<QString, QList<QPair<QString, QString>>> destinatari; // by recipient code
    for (const QString &nome : perNegozio) {
        const QString prefisso = nome.left(2);
        // The length test comes first because it guards the character accesses that follow, and it
        // also ensures that something is left after the prefix to name the file in the archive.
        // Names such as "5.Art1.db" or "05." are passed over and stay in the folder.
        if (nome.size() > 3 && prefisso.at(0).isDigit() && prefisso.at(1).isDigit() &&
            nome.at(2) == QLatin1Char('.'))
            destinatari[prefisso] << qMakePair(fatture + nome, nome.mid(3));
    }
    if (!destinatari.isEmpty() &&
        spedizione.chiedi(QStringLiteral("Sono presenti fatture e/o aggiornamenti da inviare. Vuoi procedere "
                                         "alla preparazione del file da spedire?"))) {
        Lavoro lavoro(fatture);
        if (!lavoro.Valido()) {
            errori << QStringLiteral(
                          "I file da spedire ai punti vendita non sono stati preparati: impossibile "
                          "scrivere in %1.")
                          .arg(fatture);
        } else {
            // Parcels for all shops are prepared before Consegna is called once, so they share a
            // single exchange number. A shop whose parcel fails only adds its message to `errori`
            // and does not hold up the others.
            QList<Pacco> pacchi;
            for (auto d = destinatari.cbegin(); d != destinatari.cend(); ++d)
                if (auto pacco = lavoro.Prepara(d.key(), d.value(),
                                                QStringLiteral("al punto vendita ") + d.key(), errori))
                    pacchi << *pacco;
            Consegna(pacchi, impostazioni, spedizione, archivi, errori);
        }
    }

    // The general steps run in order and each lists the folder afresh. A file matching both sets
    // of masks, such as "art1.doc", goes out with the updates if that step is confirmed, and is
    // otherwise offered again with the documents.
    PassoGenerale(
        impostazioni, spedizione, QStringLiteral("art*.*;ean*.*;tx*.*;gia*.*;gar*.*"),
        QStringLiteral("Sono presenti aggiornamenti da inviare. Vuoi procedere alla preparazione del "
                       "file da spedire?"),
        QStringLiteral("con gli aggiornamenti"), archivi, errori);
    PassoGenerale(
        impostazioni, spedizione, QStringLiteral("or*.*;im*.*;mv*.*;*.doc;*.rtf;*.qrp;*.pdf"),
        QStringLiteral("Sono presenti documenti da inviare. Vuoi procedere alla preparazione del file "
                       "da spedire?"),
        QStringLiteral("con i documenti"), archivi, errori);
    // Archives already completed stay in the upload folder even though the caller receives the
    // messages instead of their paths; Modem::InAttesa still lists them for sending.
    if (!errori.isEmpty()) throw std::runtime_error(errori.join(QLatin1Char('\n')).toStdString());
    return archivi;
}

ElenchiServer Classifica(const QStringList &nomi, const QString &pdvProprio)
{
    ElenchiServer elenchi;
    for (const QString &nome : nomi) {
        if (!NomeServerUsabile(nome)) continue;
        // In "05001201.ZIP" the destination is at 0, the sender at 6 and the extension at 9. Only
        // the extension is upper-cased for the comparison; the lists keep each name as the server
        // spelled it, as later transfers need it.
        const QString tipo = nome.mid(9, 3).toUpper();
        if (tipo == QLatin1String("LOG")) {
            elenchi.log << nome;
            continue;
        }
        if (tipo != QLatin1String("ZIP")) continue;
        const QString destinazione = nome.left(2);
        const QString mittente = nome.mid(6, 2);
        // Shop 01 counts every archive not addressed to it as sent, whoever the sender is. The
        // other shops take archives addressed to themselves or to "00", and count as sent those
        // carrying their own code as sender. These two tests are independent: for shop 05,
        // "00001205.ZIP" enters both lists.
        if (pdvProprio == QLatin1String("01")) {
            (destinazione == QLatin1String("01") ? elenchi.inArrivo : elenchi.inviati) << nome;
        } else {
            if (destinazione == pdvProprio || destinazione == QLatin1String("00")) elenchi.inArrivo << nome;
            if (mittente == pdvProprio) elenchi.inviati << nome;
        }
    }
    return elenchi;
}

// The settings are moved into the member, so the body must read m_impostazioni and not the emptied
// parameter. Both clients are only configured here; connecting is left to Logon and InviaNielsen.
Modem::Modem(ImpostazioniModem impostazioni, ConnessioneModem connessione)
    : m_impostazioni(std::move(impostazioni))
{
    m_client.SetHost(connessione.host);
    m_client.SetUtente(connessione.utente);
    m_client.SetPassword(connessione.password);
    m_client.SetTimeout(m_impostazioni.timeout, m_impostazioni.timeout2);
    m_nielsen.SetHost(m_impostazioni.nielsenHost);
    m_nielsen.SetUtente(m_impostazioni.nielsenUtente);
    m_nielsen.SetPassword(m_impostazioni.nielsenPassword);
    m_nielsen.SetTimeout(m_impostazioni.timeout, m_impostazioni.timeout2);
}

QString Modem::Logon()
{
    // Logging on again starts a fresh session, so the change of folder below starts from the
    // server's initial folder and not from the one entered last time.
    if (m_client.Connesso()) m_client.Disconnetti();
    if (stato) stato(QStringLiteral("Autenticazione"));
    m_client.Connetti();
    if (stato) stato(QStringLiteral("Connesso"));
    const QString cartella = m_impostazioni.cartellaRemota;
    m_client.CambiaCartella(cartella);
    const QString corrente = m_client.CartellaCorrente();
    // Servers may report a full path: for the folder "dati" and the answer "/home/dati", the last
    // four characters match and the session stays open.
    const QString coda = corrente.right(cartella.size());
    if (coda.compare(cartella, Qt::CaseInsensitive) != 0) m_client.Disconnetti();
    return coda;
}

void Modem::Elenca()
{
    // Cleared before asking the server, so that a failure of any kind cannot leave the previous
    // listing in use.
    m_elenchi = {};
    QStringList nomi;
    try {
        nomi = m_client.Nomi();
    } catch (const io::FtpError &) {
        // An empty folder answers some servers' listing with an error: nothing to take.
    }
    m_elenchi = Classifica(nomi, m_impostazioni.pdvProprio);
}

QStringList Modem::InAttesa() const
{
    return FileCartella(m_impostazioni.cartellaUpload, QStringLiteral("*.zip"));
}

QStringList Modem::Invia()
{
    QStringList falliti;
    // The waiting names are read once, before the first transfer. A failure does not stop the
    // loop: the local archive is kept and its name returned, so the next call tries it again.
    for (const QString &nome : InAttesa()) {
        if (stato) stato(QStringLiteral("Invio di ") + nome);
        try {
            m_client.Invia(m_impostazioni.cartellaUpload + nome, nome);
            QFile::remove(m_impostazioni.cartellaUpload + nome);
        } catch (const io::FtpError &) {
            falliti << nome;
        }
    }
    return falliti;
}

QStringList Modem::LogDi(const QString &nome) const
{
    QStringList log;
    // Searches the listing stored by the last Elenca, not the server. The eight-character stem
    // ties a log to its archive, so "00001201.ZIP" finds "00001201.LOG" in whatever case.
    for (const QString &l : m_elenchi.log)
        if (l.left(8).compare(nome.left(8), Qt::CaseInsensitive) == 0) log << l;
    return log;
}

QString Modem::FileLavoro(const QString &nome) const
{
    // The working folder is a QTemporaryDir member, so whatever is left in it goes when the Modem
    // is destroyed.
    return m_lavoro.filePath(nome);
}

QString Modem::GiaScaricato(const QString &nome)
{
    QString quando;
    for (const QString &log : LogDi(nome)) {
        const QString locale = FileLavoro(log);
        QFile::remove(locale);
        m_client.Scarica(log, locale);
        QFile file(locale);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream righe(&file);
            while (!righe.atEnd()) {
                const QString riga = righe.readLine();
                // Reads the layout Ricevi writes: in "Pv: 05  05/03/2024  10:15" the shop code is
                // at 4, and the text from 7 on, trimmed, is the date and time. The first line for
                // this shop ends the search.
                if (riga.mid(4, 2) == m_impostazioni.pdvProprio) {
                    quando = riga.mid(7).trimmed();
                    break;
                }
            }
        }
        file.close();
        QFile::remove(locale);
        if (!quando.isEmpty()) break;
    }
    return quando;
}

void Modem::Ricevi(const QString &nome, const QDateTime &quando)
{
    // The name is checked again here, before it is joined to the download folder, because the
    // caller may pass one that did not come from Classifica.
    if (!NomeServerUsabile(nome))
        throw io::FtpError(QStringLiteral("Nome non ammesso: ") + nome.simplified(), 0);
    if (stato) stato(QStringLiteral("Ricezione di ") + nome);
    const QString locale = m_impostazioni.cartellaDownload + nome;
    QFile::remove(locale);
    m_client.Scarica(nome, locale);
    // A transfer cut short or anything that is not an archive must not wait to be unpacked.
    try {
        // Listing the entries serves only as a test that the file opens as an archive. It runs
        // before the server copy is deleted, so a damaged download can be taken again.
        io::VociZip(locale);
    } catch (const std::runtime_error &errore) {
        QFile::remove(locale);
        throw io::FtpError(QString::fromStdString(errore.what()), 0);
    }
    // An archive addressed to this shop has no other recipient and can leave the server at once. A
    // broadcast must remain for the other shops, so its receipt is recorded in the log instead.
    if (nome.left(2) == m_impostazioni.pdvProprio) {
        m_client.Elimina(nome);
        return;
    }
    if (!m_impostazioni.abilitaLog) return;
    const QString log = nome.left(9) + QStringLiteral("LOG");
    const QString copia = FileLavoro(log);
    QFile::remove(copia);
    if (stato) stato(QStringLiteral("Ricezione file log..."));
    // The existing log is fetched first because the upload below sends the whole file: the new
    // line has to be appended to those of the other shops. With no log listed, the append creates
    // a new file.
    if (!LogDi(nome).isEmpty()) {
        try {
            m_client.Scarica(log, copia);
        } catch (const io::FtpError &) {
            // The log names another case of the stem, or went: a new one is started.
        }
    }
    QFile file(copia);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        throw io::FtpError(QStringLiteral("%1: %2").arg(log, file.errorString()), 0);
    file.write(QStringLiteral("Pv: %1  %2  %3\n")
                   .arg(m_impostazioni.pdvProprio, quando.date().toString(QStringLiteral("dd/MM/yyyy")),
                        quando.time().toString(QStringLiteral("hh:mm")))
                   .toUtf8());
    file.close();
    if (stato) stato(QStringLiteral("Trasmissione file log..."));
    m_client.Invia(copia, log);
    QFile::remove(copia);
}

void Modem::EliminaInviato(const QString &nome)
{
    // The archive goes first: if its deletion throws, the logs remain to tell which shops took it.
    // The stored lists are not updated, so Elenca has to run again to show the change.
    m_client.Elimina(nome);
    for (const QString &log : LogDi(nome))
        m_client.Elimina(log);
}

QStringList Modem::StatoInviato(const QString &nome)
{
    QStringList righe;
    // Each log is fetched to the working folder, read and removed. Unlike GiaScaricato, which
    // stops at this shop's entry, this keeps the lines of every shop.
    for (const QString &log : LogDi(nome)) {
        const QString locale = FileLavoro(log);
        QFile::remove(locale);
        m_client.Scarica(log, locale);
        QFile file(locale);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream testo(&file);
            while (!testo.atEnd())
                righe << testo.readLine();
        }
        file.close();
        QFile::remove(locale);
    }
    return righe;
}

QStringList Modem::InviaNielsen()
{
    QStringList falliti;
    if (stato) stato(QStringLiteral("Invio file AcNielsen in corso ......"));
    const QStringList nomi = FileCartella(m_impostazioni.nielsenPath, QStringLiteral("*"));
    // Shared by all the ways out, including the failed logon, so that the status text returns to
    // ready and the connection is closed each time.
    auto fine = [&] {
        if (stato) stato(QStringLiteral("Pronto."));
        m_nielsen.Disconnetti();
    };
    if (nomi.isEmpty()) {
        fine();
        return falliti;
    }
    try {
        // This server has its own client and logon, so the method does not depend on Logon having
        // run.
        if (m_nielsen.Connesso()) m_nielsen.Disconnetti();
        m_nielsen.Connetti();
    } catch (...) {
        fine();
        throw;
    }
    for (const QString &nome : nomi) {
        try {
            m_nielsen.Invia(m_impostazioni.nielsenPath + nome, nome);
            QFile::remove(m_impostazioni.nielsenPath + nome);
        } catch (const io::FtpError &) {
            falliti << nome;
        }
    }
    fine();
    return falliti;
}

EsitoArchivi EstraiArchivi(const QString &cartellaDownload)
{
    EsitoArchivi esito;
    // An empty path would make QDir use the program's current folder, and archives found there
    // would be unpacked and deleted.
    if (cartellaDownload.trimmed().isEmpty()) return esito;
    for (const QString &nome : FileCartella(cartellaDownload, QStringLiteral("*.zip"))) {
        const QString archivio = QDir(cartellaDownload).filePath(nome);
        const io::EsitoEstrazione estrazione = io::EstraiZip(archivio, cartellaDownload);
        if (estrazione.riuscita) {
            QFile::remove(archivio);
            esito.estratti << nome;
            continue;
        }
        // Moving a refused archive out of the folder keeps the next run from trying it again. An
        // older one with the same name is removed first, because QFile::rename does not overwrite.
        const QString scartati = QDir(cartellaDownload).filePath(QStringLiteral("Scartati"));
        QDir().mkpath(scartati);
        const QString destinazione = QDir(scartati).filePath(nome);
        QFile::remove(destinazione);
        QFile::rename(archivio, destinazione);
        esito.messaggi << QStringLiteral("Archivio ") + nome + QStringLiteral(" non valido (") +
                              estrazione.voce + QStringLiteral("): non estratto.");
    }
    return esito;
}

QString MotivoConnessione(const QString &server, const QString &cartella, const std::exception &errore)
{
    qWarning().noquote() << "Collegamento" << server << cartella << ":" << errore.what();
    const auto *ftp = dynamic_cast<const io::FtpError *>(&errore);
    QString motivo = QStringLiteral("errore di comunicazione con il server");
    // An exception that is not an FtpError becomes -1, which matches no curl code, and the errors
    // this code raises itself carry 0. Both fall through to the general reason.
    switch (ftp ? ftp->codice : -1) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        motivo = QStringLiteral("il nome del server non è stato trovato");
        break;
    case CURLE_COULDNT_CONNECT:
        motivo = QStringLiteral("il server non risponde");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        motivo = QStringLiteral("il server non ha risposto in tempo");
        break;
    case CURLE_LOGIN_DENIED:
        motivo = QStringLiteral("nome utente o password non accettati");
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        motivo = QStringLiteral("la cartella %1 non esiste sul server o non è accessibile").arg(cartella);
        break;
    default:
        break;
    }
    // Passing both values to one arg call replaces them in a single pass, so a "%2" inside the
    // server name is not taken for a placeholder.
    return QStringLiteral("Collegamento al server %1 non riuscito: %2.").arg(server, motivo);
}

} // namespace exchange
