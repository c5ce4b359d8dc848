// A status bar with one plain text across the whole bar.
#pragma once

#include "ui/FrameUpdates.h"

#include <QStatusBar>

namespace aerolyre {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    /// Sets the text; the bar shows it at the next frame of the screen. The text is copied
    /// into the bar's own buffer, which is reused while it is long enough.
    void SetSimpleText(QLatin1String text);
    void SetSimpleText(const QString& text);
    const QString& SimpleText() const { return FText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    FrameUpdates FUpdates;
};

} // namespace aerolyre
