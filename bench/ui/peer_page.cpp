// The page setup the peers share: the viewer's font, the bars, their ranges.
#include "bench/ui/peer_window.h"

#include <QFont>
#include <QFontMetrics>
#include <QScrollBar>

#include <algorithm>

namespace peer {

Metrics SetUpPage(QAbstractScrollArea& page)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setHintingPreference(QFont::PreferFullHinting);
    page.viewport()->setFont(font);
    const QFontMetrics fm(font);
    const Metrics m{fm.horizontalAdvance(QLatin1Char('x')), fm.lineSpacing(), fm.descent()};
    page.viewport()->setAutoFillBackground(false);
    page.viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    page.setFrameShape(QFrame::NoFrame);
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page.horizontalScrollBar()->setSingleStep(8 * m.charWidth);
    page.verticalScrollBar()->setSingleStep(1);
    page.setFocusPolicy(Qt::StrongFocus);
    return m;
}

void SetPageRanges(QAbstractScrollArea& page, const Metrics& m)
{
    QWidget* view = page.viewport();
    const int visibleLines = m.lineHeight > 0 ? view->height() / m.lineHeight : 0;
    page.horizontalScrollBar()->setRange(0,
                                         std::max(0, PAGE_COLUMNS * m.charWidth - view->width()));
    page.horizontalScrollBar()->setPageStep(8 * m.charWidth);
    page.verticalScrollBar()->setRange(0, std::max(0, PAGE_LINES - visibleLines));
    page.verticalScrollBar()->setPageStep(std::max(1, visibleLines));
}

}  // namespace peer
