#pragma once

#include <QDialog>

class QLabel;
class QProcess;
class QPushButton;

namespace pos {

// "Procedure esterne": shown modally, it runs the program named in Label2 and waits for it;
// the user closes it when the program has ended. The program is started directly with its
// arguments (the text of Label2 split as a command line, quotes grouping), never through a
// shell; a program that cannot be started is reported and the window closes with mrAbort.
class TFProgrammi : public QDialog {
    Q_OBJECT
public:
    explicit TFProgrammi(QWidget *owner);
    ~TFProgrammi() override;

    QLabel *Label1 = nullptr;       // "Programma in esecuzione:"
    QLabel *Label2 = nullptr;       // the program to run
    QLabel *Label3 = nullptr;       // the state
    QPushButton *Button1 = nullptr; // "&Chiudi"

    // The exit code of the program (-1 until it ends normally).
    int CodiceUscita() const { return m_codice; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void Avvia();
    void Terminato();
    QProcess *m_processo = nullptr;
    bool m_avviato = false;
    int m_codice = -1;
};

// Registers the point-of-sale windows that earlier layers open through hooks.
void RegisterPosForms();

} // namespace pos
