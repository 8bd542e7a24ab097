/*
 * Carries out FTP operations over a single libcurl easy handle. Each operation fills a Richiesta,
 * and Esegui turns it into curl options, runs it and throws FtpError on failure. The current
 * folder lives on this side, in m_cartella and m_assoluta, and Url builds it into every request,
 * so it does not depend on the state of the connection. Connetti starts again from the logon
 * folder with a fresh handle. Since the operations share that handle, calls on one object must not
 * overlap.
 */
#include "platform/io/FtpClient.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

namespace io {

namespace {

CURL *Handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

// The static local is initialised once even if several threads get here together; the others wait
// for it.
void InizializzaCurl()
{
    // curl's global set-up is not thread-safe before 7.84; done once, before any handle.
    static const bool pronto = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)pronto;
}

// Serves both the server's replies and listing data. curl takes any count other than the one it
// offered as a failure, so the full size is returned.
size_t ScriviInBuffer(char *dati, size_t dimensione, size_t quanti, void *buffer)
{
    static_cast<QByteArray *>(buffer)->append(dati, qsizetype(dimensione * quanti));
    return dimensione * quanti;
}

size_t ScriviInFile(char *dati, size_t dimensione, size_t quanti, void *file)
{
    const qint64 scritti = static_cast<QIODevice *>(file)->write(dati, qint64(dimensione * quanti));
    // A short count makes curl end the transfer with a write error. The -1 of a failed write must
    // become 0, since as a size_t it would be a huge number.
    return scritti < 0 ? 0 : size_t(scritti);
}

size_t LeggiDaFile(char *dati, size_t dimensione, size_t quanti, void *file)
{
    const qint64 letti = static_cast<QIODevice *>(file)->read(dati, qint64(dimensione * quanti));
    // Returning 0 tells curl that the file has ended, so a read error needs the abort code;
    // otherwise a broken read would look like a complete upload.
    return letti < 0 ? CURL_READFUNC_ABORT : size_t(letti);
}

// The PWD reply: 257 "<folder>" with quotes inside the name doubled.
QString CartellaDaRisposta(const QByteArray &risposte)
{
    const QList<QByteArray> righe = risposte.split('\n');
    // The buffer holds all the replies of the request, and curl sends a PWD of its own at logon,
    // so the search runs from the end to find the answer to the latest one.
    for (auto riga = righe.crbegin(); riga != righe.crend(); ++riga) {
        if (!riga->startsWith("257")) continue;
        const qsizetype inizio = riga->indexOf('"');
        if (inizio < 0) continue;
        QByteArray nome;
        // A doubled quote adds one quote and skips its twin; a single one ends the name. The reply
        // 257 "/a""b" gives /a"b.
        for (qsizetype i = inizio + 1; i < riga->size(); ++i) {
            if (riga->at(i) != '"') {
                nome += riga->at(i);
            } else if (i + 1 < riga->size() && riga->at(i + 1) == '"') {
                nome += '"';
                ++i;
            } else {
                break;
            }
        }
        return QString::fromUtf8(nome);
    }
    return QString();
}

} // namespace

// The code is curl's result when Esegui throws, and 0 when the failure was found outside a curl
// transfer, such as a local file that does not open.
FtpError::FtpError(const QString &messaggio, int codice)
    : std::runtime_error(messaggio.toStdString()), codice(codice)
{
}

// What one call asks of Esegui and what it gets back. With the defaults the body of the URL is
// fetched and thrown away. The two devices are borrowed: the caller opens them and keeps them
// alive until Esegui returns.
struct FtpClient::Richiesta {
    QString url;
    bool senzaDati = false;
    bool soloNomi = false;
    QStringList dopo; // commands run after the folder change
    QIODevice *destinazione = nullptr;
    QIODevice *sorgente = nullptr;
    qint64 dimensioneSorgente = 0;
    QByteArray risposte; // the server's replies
    QByteArray dati;     // what a listing returned
};

// The global set-up must come before the first handle. No connection is opened here.
FtpClient::FtpClient()
{
    InizializzaCurl();
    m_curl = curl_easy_init();
}

FtpClient::~FtpClient()
{
    curl_easy_cleanup(Handle(m_curl));
}

// Both are seconds, and a negative value counts as 0. Esegui sets no option for 0, which leaves
// curl's own behaviour. New values apply from the next request.
void FtpClient::SetTimeout(int connessione, int trasferimento)
{
    m_timeoutConnessione = qMax(0, connessione);
    m_timeoutTrasferimento = qMax(0, trasferimento);
}

QString FtpClient::Url(const QString &nome) const
{
    QString host = m_host.trimmed();
    if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) host = host.mid(6);
    // The single slash added below separates host and path; extra ones would put empty parts into
    // the path.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QString url = QStringLiteral("ftp://") + host + QLatin1Char('/');
    // With no leading %2F curl walks the path from the logon folder; %2F starts at the root.
    if (m_assoluta) url += QStringLiteral("%2F");
    // Each part is encoded by itself, so a slash or a blank inside a name cannot change the path:
    // folder "dati" and name "a b.txt" give dati/a%20b.txt. The slash after each part means that
    // an empty name leaves a URL ending in a slash, which curl treats as a folder.
    for (const QString &parte : m_cartella)
        url += QString::fromLatin1(QUrl::toPercentEncoding(parte)) + QLatin1Char('/');
    return url + QString::fromLatin1(QUrl::toPercentEncoding(nome));
}

// Runs one request and returns only if curl reports success. All options are set again each time,
// so nothing from an earlier request, such as an upload or a command list, carries over.
void FtpClient::Esegui(Richiesta &richiesta, const QString &operazione)
{
    CURL *curl = Handle(m_curl);
    // A reset keeps the live connection, so that calls share one logon.
    curl_easy_reset(curl);
    char errore[CURL_ERROR_SIZE] = {};
    const QByteArray url = richiesta.url.toUtf8();
    const QByteArray utente = m_utente.toUtf8();
    const QByteArray password = m_password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Restricts the handle to FTP, whatever the host text makes of the URL.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, utente.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errore);
    // Keeps curl from using signals for its time-outs, which would affect the whole process when
    // other threads are running.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Binary mode: bytes arrive as they are, with no conversion of line ends, so sizes and
    // contents match.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // For FTP curl passes the server's reply lines to the header callback; CartellaCorrente reads
    // its answer from there.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ScriviInBuffer);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &richiesta.risposte);
    if (m_timeoutConnessione > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_timeoutConnessione));
    if (m_timeoutTrasferimento > 0) {
        // This limits stalling and not the total time: the transfer is dropped when it stays below
        // 1 byte per second for the given seconds, so a long one that keeps moving goes on.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_timeoutTrasferimento));
    }
    if (avanzamento) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // curl_easy_setopt takes variable arguments, so the plus sign is needed to turn the lambda
        // into a plain function pointer.
        curl_easy_setopt(
            curl, CURLOPT_XFERINFOFUNCTION,
            +[](void *client, curl_off_t totaleGiu, curl_off_t giu, curl_off_t totaleSu,
                curl_off_t su) -> int {
                auto *self = static_cast<FtpClient *>(client);
                // Upload figures come first, and nothing is reported while all four are 0, as
                // during logon. A total of 0 beside moved bytes means that curl does not know the
                // size. Returning 0 lets the transfer continue.
                if (su > 0 || totaleSu > 0)
                    self->avanzamento(su, totaleSu);
                else if (giu > 0 || totaleGiu > 0)
                    self->avanzamento(giu, totaleGiu);
                return 0;
            });
    }
    curl_slist *dopo = nullptr;
    QList<QByteArray> comandi;
    for (const QString &comando : std::as_const(richiesta.dopo)) {
        comandi << comando.toUtf8();
        dopo = curl_slist_append(dopo, comandi.last().constData());
    }
    if (dopo) curl_easy_setopt(curl, CURLOPT_POSTQUOTE, dopo);
    if (richiesta.senzaDati) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // The size and date a request without data learns come as the body; only the info matters.
    QByteArray scarto;
    // With no write function curl would print the body to standard output. The branches below
    // replace this sink when the data is wanted.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ScriviInBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &scarto);
    if (richiesta.soloNomi) {
        curl_easy_setopt(curl, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ScriviInBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &richiesta.dati);
    }
    if (richiesta.destinazione) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ScriviInFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, richiesta.destinazione);
    }
    if (richiesta.sorgente) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, LeggiDaFile);
        curl_easy_setopt(curl, CURLOPT_READDATA, richiesta.sorgente);
        // The size announced here is also the total that the progress callback receives for an
        // upload.
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(richiesta.dimensioneSorgente));
    }
    const CURLcode esito = curl_easy_perform(curl);
    // curl uses the command list in place without copying it, so it can be freed only after the
    // transfer has ended. A null list is accepted.
    curl_slist_free_all(dopo);
    // The handle must not keep pointers to this call's buffers.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (esito != CURLE_OK) {
        QString testo = QString::fromUtf8(curl_easy_strerror(esito));
        // The buffer holds curl's specific detail, often the more useful text; it is added only
        // when it says more than the general message.
        const QString dettaglio = QString::fromUtf8(errore).trimmed();
        if (!dettaglio.isEmpty() && dettaglio != testo)
            testo += QStringLiteral(" (") + dettaglio + QLatin1Char(')');
        throw FtpError(operazione + QStringLiteral(": ") + testo, int(esito));
    }
}

// Drops any earlier connection and folder, then makes a request without data just to log on. If
// that throws, m_connesso stays false as Disconnetti left it.
void FtpClient::Connetti()
{
    Disconnetti();
    m_cartella.clear();
    m_assoluta = false;
    Richiesta richiesta;
    richiesta.url = Url(QString());
    richiesta.senzaDati = true;
    Esegui(richiesta, QStringLiteral("Connessione a %1").arg(m_host));
    m_connesso = true;
}

void FtpClient::Disconnetti()
{
    // A new handle drops the control connection of the old one.
    curl_easy_cleanup(Handle(m_curl));
    // The fresh handle keeps the object usable: a later request opens a new connection by itself.
    // The folder is not reset here, only in Connetti.
    m_curl = curl_easy_init();
    m_connesso = false;
}

// Adds the parts to the current folder, or starts from the root when the text begins with a slash:
// from a/b, "c" leads to a/b/c and "/c" to /c. The request then makes the server confirm the
// folder, and if it fails the previous one is put back, so that later calls do not use a path that
// was refused.
void FtpClient::CambiaCartella(const QString &cartella)
{
    const QStringList prima = m_cartella;
    const bool primaAssoluta = m_assoluta;
    if (cartella.startsWith(QLatin1Char('/'))) {
        m_cartella.clear();
        m_assoluta = true;
    }
    for (const QString &parte : cartella.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (parte == QLatin1String(".")) continue;
        m_cartella << parte;
    }
    Richiesta richiesta;
    richiesta.url = Url(QString());
    richiesta.senzaDati = true;
    try {
        Esegui(richiesta, QStringLiteral("Cambio cartella %1").arg(cartella));
    } catch (...) {
        m_cartella = prima;
        m_assoluta = primaAssoluta;
        throw;
    }
}

// Asks the server instead of joining m_cartella, which holds only what was added since logon. The
// result is empty when no reply carries a quoted name.
QString FtpClient::CartellaCorrente()
{
    Richiesta richiesta;
    richiesta.url = Url(QString());
    richiesta.senzaDati = true;
    richiesta.dopo = {QStringLiteral("PWD")};
    Esegui(richiesta, QStringLiteral("Cartella corrente"));
    return CartellaDaRisposta(richiesta.risposte);
}

QStringList FtpClient::Nomi()
{
    Richiesta richiesta;
    richiesta.url = Url(QString());
    richiesta.soloNomi = true;
    Esegui(richiesta, QStringLiteral("Elenco file"));
    QStringList nomi;
    // Lines may end in CR LF, and the last line end leaves an empty piece; neither may end up in a
    // name.
    for (const QByteArray &riga : richiesta.dati.split('\n')) {
        const QString nome = QString::fromUtf8(riga).remove(QLatin1Char('\r'));
        if (!nome.isEmpty()) nomi << nome;
    }
    return nomi;
}

qint64 FtpClient::Dimensione(const QString &nome)
{
    Richiesta richiesta;
    richiesta.url = Url(nome);
    richiesta.senzaDati = true;
    Esegui(richiesta, QStringLiteral("Dimensione di %1").arg(nome));
    curl_off_t dimensione = -1;
    // The value belongs to the handle's latest transfer, so it must be read before another request
    // runs. curl gives -1 when the server told no size, while 0 is a valid size for an empty file.
    curl_easy_getinfo(Handle(m_curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &dimensione);
    if (dimensione < 0) throw FtpError(QStringLiteral("Dimensione di %1 non disponibile").arg(nome), 0);
    return qint64(dimensione);
}

void FtpClient::Scarica(const QString &nome, const QString &locale)
{
    // QSaveFile collects the data in a temporary file, and only commit() puts it under the local
    // name. A transfer that fails leaves a file already there as it was.
    QSaveFile file(locale);
    if (!file.open(QIODevice::WriteOnly))
        throw FtpError(QStringLiteral("Ricezione di %1: %2").arg(nome, file.errorString()), 0);
    Richiesta richiesta;
    richiesta.url = Url(nome);
    richiesta.destinazione = &file;
    try {
        Esegui(richiesta, QStringLiteral("Ricezione di %1").arg(nome));
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    // commit() also fails when an earlier write went wrong, so its result decides whether the
    // download counts.
    if (!file.commit())
        throw FtpError(QStringLiteral("Ricezione di %1: %2").arg(nome, file.errorString()), 0);
}

void FtpClient::Invia(const QString &locale, const QString &nome)
{
    QFile file(locale);
    if (!file.open(QIODevice::ReadOnly))
        throw FtpError(QStringLiteral("Invio di %1: %2").arg(locale, file.errorString()), 0);
    Richiesta richiesta;
    richiesta.url = Url(nome);
    richiesta.sorgente = &file;
    richiesta.dimensioneSorgente = file.size();
    Esegui(richiesta, QStringLiteral("Invio di %1").arg(nome));
}

// The deletion travels as a command after a request on the current folder, so the name is relative
// to that folder.
void FtpClient::Elimina(const QString &nome)
{
    // The name goes into a command line of its own: a line break would start another command.
    if (nome.contains(QLatin1Char('\r')) || nome.contains(QLatin1Char('\n')))
        throw FtpError(QStringLiteral("Eliminazione di %1: nome non ammesso").arg(nome.simplified()), 0);
    Richiesta richiesta;
    richiesta.url = Url(QString());
    richiesta.senzaDati = true;
    // The name goes as plain UTF-8, without the percent encoding of Url, because a command is not
    // decoded like a URL.
    richiesta.dopo = {QStringLiteral("DELE ") + nome};
    Esegui(richiesta, QStringLiteral("Eliminazione di %1").arg(nome));
}

} // namespace io
