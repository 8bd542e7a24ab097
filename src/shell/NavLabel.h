#pragma once

#include <QColor>
#include <QLabel>

// A label of the main window's navigation: it reports the mouse entering it and clicks, and
// changes its look (text colour, background, bold, underline) as the hover rules ask. The
// keyboard reaches it too: Tab and the arrows bring the focus, which counts as the mouse
// entering it, and Enter or the space bar click it.
class NavLabel : public QLabel {
    Q_OBJECT
public:
    explicit NavLabel(const QString &text, QWidget *parent = nullptr);

    void SetLook(const QColor &text, bool bold = false, bool underline = false);
    void SetBackground(const QColor &colour); // an invalid colour makes it transparent
    QColor TextColour() const { return m_text; }
    bool Bold() const { return font().bold(); }
    bool Underline() const { return font().underline(); }

    // A label whose command is not available is drawn grey and ignores the mouse.
    void SetAvailable(bool available);
    bool Available() const { return m_available; }

Q_SIGNALS:
    void Entered();
    void Clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Apply();
    QColor m_text = Qt::black;
    QColor m_background;
    bool m_available = true;
};

// A panel that reports the mouse moving over its background (not over its child labels) and
// clicks on it.
class NavPanel : public QWidget {
    Q_OBJECT
public:
    explicit NavPanel(QWidget *parent = nullptr);
    void SetBackground(const QColor &colour);

Q_SIGNALS:
    void Hovered();
    void Clicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
