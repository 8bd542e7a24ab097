#include "outside/ToWeb.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Settings.h"
#include "platform/db/Database.h"
#include "platform/io/FixedWidth.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QDebug>
#include <QSqlQuery>
#include <cmath>

namespace outside {

QString ImportoWeb(double valore)
{
    const qint64 centesimi = std::llround(valore * 100);
    if (centesimi == 0) return {};
    QString testo = QString::number(std::llabs(centesimi) / 100);
    const qint64 decimali = std::llabs(centesimi) % 100;
    if (testo == QLatin1String("0")) testo.clear();
    if (decimali != 0) {
        QString parte = QString::number(decimali).rightJustified(2, u'0');
        if (parte.endsWith(u'0')) parte.chop(1);
        testo += u'.' + parte;
    }
    return centesimi < 0 ? u'-' + testo : testo;
}

QByteArray FileGiacenzeWeb(db::Database &main, const std::function<double(int)> &giacenza)
{
    QByteArray file = "\"Codice_articolo\",\"qta\"\r\n";
    QSqlQuery q = main.Run(
        QStringLiteral("select cod_art, id_art, id_web from articoli where internet = 'S' order by cod_art"));
    while (q.next()) {
        QString codice = q.value(2).toString().trimmed();
        if (codice.isEmpty()) codice = q.value(1).toString().trimmed();
        codice.replace(u'"', QStringLiteral("\"\""));
        const double stock = giacenza(q.value(0).toInt());
        const QString quantita =
            stock > 0 ? QString::number(qint64(std::nearbyint(stock))) : QStringLiteral("0");
        file += io::ToWindows1252(u'"' + codice + QStringLiteral("\",\"") + quantita + u'"') + "\r\n";
    }
    return file;
}

void RegistraGiacenzeWeb()
{
    app::FormCommand comando;
    comando.run = [](QWidget *) {
        try {
            ui::BusyCursor attesa;
            const QByteArray file =
                FileGiacenzeWeb(*Dati->Database2, [](int articolo) { return Dati->Giacenza(articolo); });
            io::WriteFilesTogether({{app::Setting(QStringLiteral("HostUpload")), file}});
        } catch (const std::exception &e) {
            qWarning().noquote() << "Giacenze web:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file per il Web."),
                           ui::DialogType::Warning, ui::mbOk);
        }
    };
    app::CommandRegistry::Instance().Register(app::Command::GiacenzaArticoliWeb, comando);
}

} // namespace outside
