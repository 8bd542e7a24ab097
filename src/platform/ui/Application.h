#pragma once

#include <QApplication>

namespace ui {

// The program's application object. A failure that leaves an event handler reaches the user as
// the message of its error, and the program goes on: a Qt event dispatch cannot carry an
// exception, and the process would end with every unconfirmed window in it. The transaction of the
// failed action was rolled back by its guard as the failure left it.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void Report(const std::exception &error);

    bool m_reporting = false;
};

} // namespace ui
