#pragma once

#include <QDialog>

class QLabel;
class QTimer;
class TMain;

// The welcome window: shown modally while the program connects to the company database and
// opens it. Its first timer tick does the work; later ticks do nothing, also those that arrive
// while a dialog of the work is open.
class TPresent : public QDialog {
    Q_OBJECT
public:
    explicit TPresent(TMain *owner);

    int Conteggio = 1;          // tick counter
    bool Riconnessione = false; // opened by the reconnection command: take the active company

    QLabel *Label1 = nullptr; // the status line
    QTimer *Timer1 = nullptr;

    // Writes a status line and repaints the window at once.
    void Status(const QString &text);
    void Timer1Timer();

Q_SIGNALS:
    void StatusShown(const QString &text);

private:
    void BuildUi();
    TMain *m_main;
};
