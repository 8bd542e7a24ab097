/*
 * Connects the network exchange to the rest of the program: it registers what each exchange
 * command opens or runs and fills the export hooks called from other screens. Some forms carry a
 * check that reads one of their own buttons and shows a message when there is nothing to work on.
 * The exports take their folders from the settings and their connections from the shared Dati
 * object, which must be ready when a hook runs, not when it is registered. Standard exceptions end
 * here in a message, with the detail in the log where the user gets a fixed text.
 */
#include "exchange/Exchange.h"

#include "app/Commands.h"
#include "app/Dati.h"
#include "app/Esportazioni.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "exchange/Brumena.h"
#include "exchange/Cartelle.h"
#include "exchange/CircolariForm.h"
#include "exchange/GruppoForm.h"
#include "exchange/InviaForm.h"
#include "exchange/InvioGruppo.h"
#include "exchange/ListaArticoli.h"
#include "exchange/ModemForm.h"
#include "exchange/OrdineSuFile.h"
#include "exchange/PacchettoDocumento.h"
#include "exchange/PostaForm.h"
#include "exchange/RepVar.h"
#include "exchange/ScaricaForm.h"
#include "exchange/Tavosel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "pos/Battenti.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace exchange {

void RegisterExchangeForms()
{
    app::CommandRegistry &registry = app::CommandRegistry::Instance();
    registry.Register(app::Command::Invia, app::Opens<TFInvia>());
    registry.Register(app::Command::InvioAggiornamenti, app::Opens<TFBrumena>());
    // Two commands share one form class and differ in the mode given to the form right after it is
    // built.
    for (const auto &[comando, modalita] : {std::pair{app::Command::InvioMovimenti, "Standard"},
                                            std::pair{app::Command::InvioNielsen, "Nielsen"}}) {
        app::FormCommand movimenti;
        // The text is captured by value, because the lambda is kept in the registry and runs long
        // after this loop has ended.
        const QString m = QLatin1String(modalita);
        movimenti.create = [m](QWidget *owner) -> QWidget * {
            auto *form = new TFTavosel(owner);
            form->Modalita = m;
            return form;
        };
        registry.Register(comando, movimenti);
    }
    app::FormCommand ricevi = app::Opens<TFScarica>();
    // The form itself decides at construction whether its button is enabled, and this check reads
    // the result. The cast holds as long as this command opens a TFScarica; changing the class
    // above means changing it here too.
    ricevi.canShow = [](QWidget &form) {
        if (static_cast<TFScarica &>(form).Button1->isEnabled()) return true;
        ui::MessageDlg(QStringLiteral("Nessun aggiornamento trovato"), ui::DialogType::Information, ui::mbOk);
        return false;
    };
    registry.Register(app::Command::Ricevi, ricevi);
    app::FormCommand lettura = app::Opens<TFGruppo>();
    lettura.canShow = [](QWidget &form) {
        if (static_cast<TFGruppo &>(form).Button1->isEnabled()) return true;
        ui::MessageDlg(QStringLiteral("Nessun documento trovato"), ui::DialogType::Information, ui::mbOk);
        return false;
    };
    registry.Register(app::Command::LetturaAggiornamenti, lettura);
    registry.Register(app::Command::CollegamentoModem, app::Opens<TFModem>());
    app::FormCommand posta = app::Opens<TFPosta>();
    // Same check as for the two reception forms, but on Button2: the button that tells differs
    // from form to form.
    posta.canShow = [](QWidget &form) {
        if (static_cast<TFPosta &>(form).Button2->isEnabled()) return true;
        ui::MessageDlg(QStringLiteral("Nessuna comunicazione trovata"), ui::DialogType::Information,
                       ui::mbOk);
        return false;
    };
    registry.Register(app::Command::ComunicazioniAziendali, posta);
    registry.Register(app::Command::GestioneCircolari, app::Opens<TFCircolari>());

    // The label list's articles, always to the group's upload folder.
    app::Esportazioni::EsportaAnagrafica = [](QWidget *owner, const QList<int> &articoli) {
        try {
            // Declared inside the try, so it is destroyed before a handler or the final message
            // runs and the wait cursor does not stay over a dialog.
            ui::BusyCursor attesa;
            QString cartella = app::Setting(QStringLiteral("GRUPPOUPLOAD"));
            if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/')) &&
                !cartella.endsWith(QLatin1Char('\\')))
                cartella += QLatin1Char('/');
            const int numero = Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
            // The purchase costs run up to the list's "Dalla data".
            QDate dalla = QDate::currentDate();
            // With no owner, or one that is another kind of window, the cast gives null and the
            // date stays today's.
            if (const auto *lista = qobject_cast<const pos::TFBattenti *>(owner); lista && lista->DataDalla)
                dalla = lista->DataDalla->date();
            EsportaAnagrafica(*Dati->Database2, articoli, numero, cartella,
                              app::SettingInteger(QStringLiteral("AFFILIATOVENDITA")), dalla,
                              QDate::currentDate(), Dati->Database3);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Esporta anagrafica:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file. Operazione Annullata"),
                           ui::DialogType::Warning, ui::mbOk);
            // Leaves before the success message below, which is reached only when the export has
            // thrown nothing.
            return;
        }
        ui::MessageDlg(QStringLiteral("Esportazione completata correttamente."), ui::DialogType::Information,
                       ui::mbOk);
    };

    // Returns true only when the order file was created; after either message below the caller
    // gets false.
    app::Esportazioni::CreaOrdineSuFile = [](QWidget *, const QString &soggetto, int serieprima) {
        try {
            ui::BusyCursor attesa;
            OpzioniOrdine o;
            o.soggetto = soggetto;
            o.codiceAffiliato = app::Setting(QStringLiteral("CODICEAFFILIATO"));
            o.cartellaUpload = CartellaUpload();
            o.cartellaDiretto = app::Setting(QStringLiteral("GRUPPODIRETTO"));
            if (!o.cartellaDiretto.isEmpty() && !o.cartellaDiretto.endsWith(QLatin1Char('/')) &&
                !o.cartellaDiretto.endsWith(QLatin1Char('\\')))
                o.cartellaDiretto += QLatin1Char('/');
            CreaOrdineSuFile(*Dati->Database2, serieprima, o);
            return true;
        } catch (const OrdineRifiutato &e) {
            // Handlers are tried in order, so the refusal stands before the general one. Its own
            // text goes to the user; other errors are logged and shown with a fixed text.
            ui::MessageDlg(QString::fromUtf8(e.what()), ui::DialogType::Warning, ui::mbOk);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Ordine su file:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file ordine."),
                           ui::DialogType::Warning, ui::mbOk);
        }
        return false;
    };

    app::Esportazioni::EsportaDocumento = [](QWidget *, const QString &soggetto, int serieprima) {
        try {
            ui::BusyCursor attesa;
            OpzioniPacchetto o;
            o.soggetto = soggetto;
            o.cartellaUpload = app::Setting(QStringLiteral("GRUPPOUPLOAD"));
            if (!o.cartellaUpload.isEmpty() && !o.cartellaUpload.endsWith(QLatin1Char('/')) &&
                !o.cartellaUpload.endsWith(QLatin1Char('\\')))
                o.cartellaUpload += QLatin1Char('/');
            o.affiliatoVendita = app::SettingInteger(QStringLiteral("AFFILIATOVENDITA"));
            // The transmission block is read from the session at each export, so a change made
            // while the program runs counts from the next one.
            o.bloccoTx = app::CurrentSession().flags.bloccoTx;
            o.locale = Dati->Database3;
            EsportaPacchetto(*Dati->Database2, serieprima, o);
        } catch (const PacchettoRifiutato &e) {
            ui::MessageDlg(QString::fromUtf8(e.what()), ui::DialogType::Warning, ui::mbOk);
            return;
        } catch (const MarcaNonRegistrata &e) {
            // The package is complete; only its mark failed.
            qWarning().noquote() << "Esporta documento:" << e.what();
            // Success is told first, since the file stands, and the failed mark after it. The
            // return then keeps the common success message from appearing a second time.
            ui::MessageDlg(QStringLiteral("Esportazione completata correttamente."),
                           ui::DialogType::Information, ui::mbOk);
            ui::MessageDlg(QStringLiteral("Errore durante la registrazione del flag di trasmissione."),
                           ui::DialogType::Warning, ui::mbOk);
            return;
        } catch (const std::exception &e) {
            qWarning().noquote() << "Esporta documento:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione del file. Operazione Annullata"),
                           ui::DialogType::Warning, ui::mbOk);
            return;
        }
        ui::MessageDlg(QStringLiteral("Esportazione completata correttamente."), ui::DialogType::Information,
                       ui::mbOk);
    };

    app::FormCommand giacenze;
    // This command has no form of its own: it sets run instead of create and does its work in the
    // call.
    giacenze.run = [](QWidget *owner) {
        // The gauge and "Attendere..." of the main window, shown while the articles are walked and
        // gone in every case.
        QWidget pannello(owner, Qt::Tool | Qt::FramelessWindowHint);
        pannello.setObjectName(QStringLiteral("InvioGiacenze"));
        // The layout and the widgets are children of the panel, which lives on the stack, so they
        // all go when this lambda returns.
        auto *layout = new QVBoxLayout(&pannello);
        auto *label216 = new QLabel(QStringLiteral("Attendere..."), &pannello);
        label216->setObjectName(QStringLiteral("Label216"));
        auto *gauge3 = new QProgressBar(&pannello);
        gauge3->setObjectName(QStringLiteral("Gauge3"));
        gauge3->setMinimumWidth(300);
        layout->addWidget(label216);
        layout->addWidget(gauge3);
        try {
            ui::BusyCursor attesa;
            const int numero = Dati->Puntatore(QStringLiteral("aggiornamento"), QStringLiteral("W"));
            // Shown only once the number has been obtained: if that fails, the user sees the
            // message without a gauge flashing up first.
            pannello.show();
            InviaGiacenze(
                *Dati->Database2, numero, CartellaUpload(),
                [&](int fatti, int totale) {
                    // A range from 0 to 0 would turn the bar into Qt's endless busy indicator;
                    // with no articles the maximum is therefore 1.
                    gauge3->setMaximum(qMax(1, totale));
                    gauge3->setValue(fatti);
                    // The export holds the interface thread, so events are handled here to repaint
                    // the gauge. Mouse and keyboard events stay out, otherwise the user could
                    // start another command halfway through the export.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                },
                Dati->Database3);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Invio giacenze:" << e.what();
            // Only a failure gets a message; after a good run the panel simply disappears.
            ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                           ui::mbOk);
        }
    };
    registry.Register(app::Command::InvioGiacenze, giacenze);

    app::Esportazioni::EsportaListaArticoli = [](QWidget *, const QList<app::RigaListaArticoli> &righe) {
        try {
            ui::BusyCursor attesa;
            // The rows come ready from the caller; an exception here skips the success message
            // through the return below.
            ScriviListaArticoli(CartellaUpload(), righe, Dati->Database3);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Esporta lista articoli:" << e.what();
            ui::MessageDlg(QStringLiteral("Errore durante la creazione dei files."), ui::DialogType::Warning,
                           ui::mbOk);
            return;
        }
        ui::MessageDlg(QStringLiteral("Esportazione completata correttamente."), ui::DialogType::Information,
                       ui::mbOk);
    };
}

void RegisterExchangeReports()
{
    RegisterRepVar();
}

} // namespace exchange
