// Taking an archive from the group's FTP server and unpacking it: 500 entries, 20 MB, through the
// FTP client and the checked extraction (every name checked, every entry read into a private
// subfolder with its CRC, then moved), against a plain libcurl download and a libzip extraction
// straight into the folder without checks. Goal: at most 1.5 times the plain run. Needs the FTP
// server scripts/test starts (V2K_FTP_GRUPPO_*); skipped without it. V2K_BENCH_QUICK=1 runs each
// once over 20 entries.

#include "platform/io/FtpClient.h"
#include "platform/io/ZipArchive.h"
#include "support/Bench.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <zip.h>

namespace {

// Writes one zip archive straight into the FTP server's folder on disk, then times two ways of
// fetching it over FTP and unpacking it into a new temporary folder. The server's root must
// therefore be reachable as a local folder. The archive is built when the first benchmark asks for
// it and its folder is removed at program exit. Both benchmarks test whether the server is present
// before using the archive, because without a server none is written.
struct Server {
    QString host, utente, password, radice;
    bool presente = false;
};

Server Gruppo()
{
    Server s{qEnvironmentVariable("V2K_FTP_GRUPPO_HOST"), qEnvironmentVariable("V2K_FTP_GRUPPO_USER"),
             qEnvironmentVariable("V2K_FTP_GRUPPO_PASSWORD"), qEnvironmentVariable("V2K_FTP_GRUPPO_ROOT")};
    // Decided without connecting: a host must be named and the root must exist on this machine.
    s.presente = !s.host.isEmpty() && QDir(s.radice).exists();
    return s;
}

// The archive on the server, made once per program: entries of 40 KB that do not compress.
struct Archivio {
    // Initialised before the constructor's body runs, which relies on it.
    Server server = Gruppo();
    QString cartella;
    static constexpr const char *kNome = "00000101.ZIP";

    Archivio()
    {
        if (!server.presente) return;
        QTemporaryDir su(QDir(server.radice).filePath(QStringLiteral("bench-XXXXXX")));
        // This object ends with the constructor while the archive must last for the whole program,
        // so the destructor of Archivio removes the folder instead.
        su.setAutoRemove(false);
        // Only the folder's last name is kept: the disk path adds it to the root, the FTP side
        // uses it relative to the login folder.
        cartella = QDir(su.path()).dirName();
        QTemporaryDir sorgenti;
        QStringList file;
        const int voci = bench::Quick() ? 20 : 500;
        // A fixed seed gives the same bytes, and so the same amount to transfer, in each run.
        QRandomGenerator casuale(42);
        for (int i = 0; i < voci; ++i) {
            QByteArray dati(40 * 1024, Qt::Uninitialized);
            // fillRange counts 32-bit words, not bytes: 40,960 bytes are 10,240 words.
            casuale.fillRange(reinterpret_cast<quint32 *>(dati.data()), dati.size() / 4);
            const QString percorso =
                sorgenti.filePath(QStringLiteral("TxArt%1.db").arg(i, 4, 10, QLatin1Char('0')));
            // The file is closed at the end of each turn, so its content is on disk before
            // ScriviZip reads it.
            QFile f(percorso);
            f.open(QIODevice::WriteOnly);
            f.write(dati);
            file << percorso;
        }
        io::ScriviZip(QDir(su.path()).filePath(QLatin1String(kNome)), file);
    }
    ~Archivio()
    {
        // An empty name means nothing was created. Without this test the path would be the
        // server's root itself, and that would be removed with all its content.
        if (!cartella.isEmpty()) QDir(QDir(server.radice).filePath(cartella)).removeRecursively();
    }
};

Archivio &Condiviso()
{
    static Archivio archivio;
    return archivio;
}

void ConControlli(benchmark::State &state)
{
    Archivio &a = Condiviso();
    if (!a.server.presente) {
        state.SkipWithError("no FTP server");
        return;
    }
    io::FtpClient client;
    client.SetHost(a.server.host);
    client.SetUtente(a.server.utente);
    client.SetPassword(a.server.password);
    // Connecting and changing folder happen once, before the timed loop; each pass then pays for
    // the download and the extraction.
    client.Connetti();
    client.CambiaCartella(a.cartella);
    for (auto _ : state) {
        QTemporaryDir arrivo;
        const QString locale = arrivo.filePath(QLatin1String(Archivio::kNome));
        client.Scarica(QLatin1String(Archivio::kNome), locale);
        const io::EsitoEstrazione esito = io::EstraiZip(locale, arrivo.path());
        if (!esito.riuscita) state.SkipWithError("extraction refused");
    }
}

// libcurl compares the result with the number of bytes it handed over and aborts the transfer if
// they differ. It passes 1 as the item size, so the item count fwrite returns is that number.
size_t Scrivi(char *dati, size_t dimensione, size_t quanti, void *file)
{
    return fwrite(dati, dimensione, quanti, static_cast<FILE *>(file));
}

void Semplice(benchmark::State &state)
{
    Archivio &a = Condiviso();
    if (!a.server.presente) {
        state.SkipWithError("no FTP server");
        return;
    }
    // One handle serves all passes, which lets libcurl keep the connection open between downloads.
    CURL *curl = curl_easy_init();
    const QByteArray url = ("ftp://" + a.server.host + "/" + a.cartella + "/" + Archivio::kNome).toUtf8();
    const QByteArray utente = a.server.utente.toUtf8(), password = a.server.password.toUtf8();
    for (auto _ : state) {
        QTemporaryDir arrivo;
        const QByteArray locale = QFile::encodeName(arrivo.filePath(QLatin1String(Archivio::kNome)));
        FILE *file = fopen(locale.constData(), "wb");
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_USERNAME, utente.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Scrivi);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("download failed");
        // Closing flushes what is still buffered; zip_open reads the file by name and would
        // otherwise find it cut short.
        fclose(file);
        int errore = 0;
        zip_t *zip = zip_open(locale.constData(), ZIP_RDONLY, &errore);
        // Larger than a 40 KB entry, and reused for each of them.
        std::vector<char> blocco(64 * 1024);
        const zip_int64_t voci = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < voci; ++i) {
            zip_file_t *voce = zip_fopen_index(zip, zip_uint64_t(i), 0);
            const QByteArray nome =
                QFile::encodeName(arrivo.filePath(QString::fromUtf8(zip_get_name(zip, i, 0))));
            FILE *uscita = fopen(nome.constData(), "wb");
            zip_int64_t letti = 0;
            // zip_fread returns 0 at the end of the entry and a negative value on error; either
            // ends the copy.
            while ((letti = zip_fread(voce, blocco.data(), blocco.size())) > 0)
                fwrite(blocco.data(), 1, size_t(letti), uscita);
            fclose(uscita);
            zip_fclose(voce);
        }
        // Closes the archive without writing anything back, as it was only read.
        zip_discard(zip);
    }
    curl_easy_cleanup(curl);
}

V2K_BENCHMARK(Semplice);
V2K_BENCHMARK(ConControlli);

} // namespace

int main(int argc, char **argv)
{
    return bench::Main(argc, argv, bench::App::Console);
}
