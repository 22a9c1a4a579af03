// The Qt driver as assistive technology sees it, on the offscreen platform: the client
// window's page of drawn texts, its links and their action, its name, the keyboard focus
// on its links (and its frame on the screen), the menus, dialogs and message boxes.
// Offscreen, Qt hands no accessibility events on; atspi_check.py sees those.
#include "tests/qt/qt_fixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <string>
#include <vector>

namespace {

class AccessibleTest : public QtDriverTest {
protected:
    QAccessibleInterface* Page() const
    {
        return QAccessible::queryAccessibleInterface(ClientWidget());
    }
};

// A page like a view's: a fill, a title, a line, a tagged name (a link) and an untagged
// score on one line, and one more link far below the window. `shift` moves it all up, as a scroll
// does.
LONG shift = 0;
std::string title = "1987 TALVORAMA";

void PaintPage(HPS hps, const RECTL& window)
{
    WinFillRect(hps, &window, CLR_BLACK);
    GpiSetColor(hps, CLR_DARKPINK);
    POINTL at{40, 200 + shift};
    GpiCharStringAt(hps, &at, LONG(title.size()), title.c_str());
    POINTL from{40, 190 + shift}, to{200, 190 + shift};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    GpiSetTag(hps, 2);
    POINTL name{40, 150 + shift};
    GpiCharStringAt(hps, &name, 4, "R\x94se");
    GpiSetTag(hps, 0);
    POINTL score{200, 150 + shift};
    GpiCharStringAt(hps, &score, 2, " 7");
    GpiSetTag(hps, 3);
    POINTL below{40, -100 + shift};
    GpiCharStringAt(hps, &below, 4, "Iowa");
    GpiSetTag(hps, 0);
}

// The page's table: its first child (what the page says after the rows comes next).
QAccessibleInterface* Table(QAccessibleInterface* page)
{
    QAccessibleInterface* first = page->childCount() > 0 ? page->child(0) : nullptr;
    return first != nullptr && first->role() == QAccessible::Table ? first : nullptr;
}

QString Name(QAccessibleInterface* node)
{
    return node != nullptr ? node->text(QAccessible::Name) : QStringLiteral("(none)");
}

const QString rose = QString::fromUtf8("R\xC3\xB6se");

}  // namespace

TEST_F(AccessibleTest, PageIsATableOfItsRowsWithTheLinesAboveAsCaption)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
        QAccessibleInterface* page = Page();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->role(), QAccessible::Pane);
        QAccessibleInterface* table = Table(page);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->role(), QAccessible::Table);
        EXPECT_EQ(table->parent(), page);
        QAccessibleTableInterface* t = table->tableInterface();
        ASSERT_NE(t, nullptr);
        // The lines with links are the rows, their texts the cells by where they stand;
        // the title above is the caption; the lines and fills are not there.
        ASSERT_EQ(t->rowCount(), 2);
        ASSERT_EQ(t->columnCount(), 2);
        EXPECT_EQ(Name(t->caption()), "1987 TALVORAMA");
        EXPECT_EQ(Name(t->cellAt(0, 0)), rose);
        EXPECT_EQ(Name(t->cellAt(0, 1)), "7");  // without its padding blank
        EXPECT_EQ(Name(t->cellAt(1, 0)), "Iowa");
        // A row without a text in a column has an empty cell there: never none below the
        // counts, which the bridge to assistive technology relies on.
        ASSERT_NE(t->cellAt(1, 1), nullptr);
        EXPECT_EQ(Name(t->cellAt(1, 1)), "");
        EXPECT_EQ(t->cellAt(2, 0), nullptr);
        ASSERT_EQ(table->childCount(), 4);
        for (int i = 0; i < table->childCount(); ++i) {
            SCOPED_TRACE(i);
            QAccessibleInterface* cell = table->child(i);
            ASSERT_NE(cell, nullptr);
            ASSERT_NE(cell->tableCellInterface(), nullptr);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), i / 2);
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), i % 2);
            EXPECT_EQ(table->indexOfChild(cell), i);
            EXPECT_EQ(cell->parent(), table);
        }
        // A tagged text is a link in its cell, with the jump and its row as description.
        QAccessibleInterface* link = t->cellAt(0, 0)->child(0);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(Name(link), rose);
        EXPECT_EQ(link->text(QAccessible::Description), rose + " 7");
        EXPECT_EQ(link->parent(), t->cellAt(0, 0));
        ASSERT_NE(link->actionInterface(), nullptr);
        EXPECT_EQ(link->actionInterface()->actionNames(), QStringList{"jump"});
        EXPECT_EQ(t->cellAt(0, 1)->childCount(), 0);
        // The link's box on the screen: from its start to its advance, ascender to
        // descender around the baseline (y 150 from the window's bottom).
        const QFontMetrics fm(qtdriver::ClientFont());
        QWidget* client = ClientWidget();
        const QRect expected(client->mapToGlobal(QPoint(40, client->height() - 150 - fm.ascent())),
                             QSize(fm.horizontalAdvance(rose), fm.ascent() + fm.descent()));
        EXPECT_EQ(link->rect(), expected);
        EXPECT_EQ(t->cellAt(0, 0)->rect(), expected);
        EXPECT_EQ(table->childAt(expected.center().x(), expected.center().y()), t->cellAt(0, 0));
        EXPECT_FALSE(link->state().offscreen);
        EXPECT_TRUE(link->state().focusable);
        // Drawn below the window: there, and not showing.
        EXPECT_TRUE(t->cellAt(1, 0)->child(0)->state().offscreen);
        // The table is reviewed through the page's text, not as a second copy of it.
        EXPECT_TRUE(table->state().offscreen);
    })});
}

TEST_F(AccessibleTest, PageTextIsItsLinesOneARowWithWhereEachCharacterShows)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
        QAccessibleTextInterface* text = Page()->textInterface();
        ASSERT_NE(text, nullptr);
        const QString all = "1987 TALVORAMA\n" + rose + " 7\nIowa\n";
        EXPECT_EQ(text->text(0, text->characterCount()), all);
        EXPECT_EQ(text->cursorPosition(), 0);  // reading on starts at the top
        const int row = int(all.indexOf(rose));
        // A line, a sentence and a paragraph are a drawn line, without its end.
        for (const auto boundary : {QAccessible::LineBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::ParagraphBoundary}) {
            SCOPED_TRACE(int(boundary));
            int start = -1, end = -1;
            EXPECT_EQ(text->textAtOffset(row + 2, boundary, &start, &end), rose + " 7");
            EXPECT_EQ(start, row);
            EXPECT_EQ(end, row + 6);
            EXPECT_EQ(text->textAfterOffset(row, boundary, &start, &end), "Iowa");
            EXPECT_EQ(text->textBeforeOffset(row, boundary, &start, &end), "1987 TALVORAMA");
            EXPECT_EQ(text->textAfterOffset(int(all.indexOf("Iowa")), boundary, &start, &end), "");
        }
        // The first character of the link where it is drawn; the blank after it spans
        // the gap to the score; the line's end nowhere.
        QWidget* client = ClientWidget();
        const QFontMetrics fm(qtdriver::ClientFont());
        const QRect r = text->characterRect(row);
        EXPECT_EQ(r.topLeft(),
                  client->mapToGlobal(QPoint(40, client->height() - 150 - fm.ascent())));
        EXPECT_EQ(r.width(), fm.horizontalAdvance(QLatin1Char('R')));
        const QRect gap = text->characterRect(row + 4);
        EXPECT_EQ(gap.left(), client->mapToGlobal(QPoint(40 + fm.horizontalAdvance(rose), 0)).x());
        EXPECT_EQ(text->characterRect(row + 6), QRect());
        EXPECT_EQ(text->offsetAtPoint(r.center()), row);
        // Below the window: no width, left of the window, at its own height below.
        const QRect below = text->characterRect(int(all.indexOf("Iowa")));
        EXPECT_EQ(below.width(), 0);
        EXPECT_LT(below.left(), client->window()->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_GT(below.top(), r.top());
    })});
}

TEST_F(AccessibleTest, JumpActionDoubleClicksTheLinkWhereItsTextIs)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
               QAccessibleInterface* link = Table(Page())->tableInterface()->cellAt(0, 0)->child(0);
               QAccessibleActionInterface* action = link->actionInterface();
               ASSERT_NE(action, nullptr);
               Forget();
               action->doAction("jump");
           }),
           Until([] { return !Received(WM_BUTTON1DBLCLK).empty(); }), Do([&] {
               const Message m = Received(WM_BUTTON1DBLCLK).front();
               const winsys::Window* w = winsys::Find(client_);
               const POINTL p{SHORT1FROMMP(m.mp1), SHORT2FROMMP(m.mp1)};
               const POINTL expected = winsys::LinkPoint(*w, w->drawing[3]);
               EXPECT_EQ(p.x, expected.x);
               EXPECT_EQ(p.y, expected.y);
               // Inside the place the views record for it: baseline to ascender.
               const QFontMetrics fm(qtdriver::ClientFont());
               EXPECT_GE(p.y, 150);
               EXPECT_LT(p.y, 150 + fm.ascent());
               EXPECT_GE(p.x, 40);
           })});
}

TEST_F(AccessibleTest, ScrolledPageMovesItsObjectsANewPageIsANewModelOfTheTable)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    QRect before, beforeText;
    QAccessibleInterface* cell = nullptr;
    QAccessibleInterface* table = nullptr;
    Drive({Do([&] {
               table = Table(Page());
               ASSERT_NE(table, nullptr);
               cell = table->tableInterface()->cellAt(0, 0);
               before = cell->child(0)->rect();
               beforeText = Page()->textInterface()->characterRect(15);
               shift = 32;  // the same texts, scrolled
               WinInvalidateRect(client_, nullptr, FALSE);
           }),
           Until([&] { return cell->child(0)->rect() != before; }), Do([&] {
               // The same objects, moved up with their texts; so are the page's characters.
               EXPECT_EQ(Table(Page()), table);
               EXPECT_EQ(table->tableInterface()->cellAt(0, 0), cell);
               EXPECT_EQ(cell->child(0)->rect(), before.translated(0, -32));
               EXPECT_EQ(Page()->textInterface()->characterRect(15), beforeText.translated(0, -32));
               title = "1988 TALVORAMA";  // another page of the same name
               WinInvalidateRect(client_, nullptr, FALSE);
           }),
           Until([&] { return Name(table->tableInterface()->caption()) == "1988 TALVORAMA"; }),
           Do([&] {
               // The table stays, its cells are made anew from the record.
               EXPECT_EQ(Table(Page()), table);
               ASSERT_EQ(table->tableInterface()->rowCount(), 2);
               EXPECT_EQ(Name(table->tableInterface()->cellAt(0, 0)), rose);
               EXPECT_EQ(table->tableInterface()->cellAt(0, 0)->parent(), table);
               EXPECT_TRUE(Page()->textInterface()->text(0, 14) == "1988 TALVORAMA");
           })});
}

TEST_F(AccessibleTest, NewViewIsANewPageObjectNamedAfterIt)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    QAccessible::Id first = 0;
    Drive({Do([&] {
               first = QAccessible::uniqueId(Page());
               WinSetWindowText(client_, "1988 season");
               title = "1988 TALVORAMA";
               WinInvalidateRect(client_, nullptr, FALSE);
           }),
           Until([&] { return QAccessible::uniqueId(Page()) != first; }), Do([&] {
               EXPECT_EQ(Page()->text(QAccessible::Name), "1988 season");
               EXPECT_EQ(Name(Table(Page())->tableInterface()->caption()), "1988 TALVORAMA");
           })});
}

TEST_F(AccessibleTest, PageIsNamedByTheClientsWindowText)
{
    Drive({Do([&] {
        WinSetWindowText(client_, "Rose Bowl results");
        EXPECT_EQ(Page()->text(QAccessible::Name), "Rose Bowl results");
        WinSetWindowText(client_, "Iowa");
        EXPECT_EQ(Page()->text(QAccessible::Name), "Iowa");
    })});
}

TEST_F(AccessibleTest, TabFocusesTheLinksFramedAndAsTheAccessibleFocus)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    const auto white = [this](int x, int y) {
        return ClientWidget()->grab().toImage().pixelColor(x, y) == QColor(Qt::white);
    };
    QRect box;
    Drive({Do([&] {
               ClientWidget()->setFocus();
               box = Table(Page())->tableInterface()->cellAt(0, 0)->child(0)->rect();
               box.moveTopLeft(ClientWidget()->mapFromGlobal(box.topLeft()));
               EXPECT_FALSE(white(box.left() - 1, box.center().y()));
               QTest::keyClick(ClientWidget(), Qt::Key_Tab);
           }),
           Until([&] { return Page()->focusChild() != nullptr; }), Do([&] {
               EXPECT_EQ(Page()->focusChild(),
                         Table(Page())->tableInterface()->cellAt(0, 0)->child(0));
               EXPECT_TRUE(Page()->focusChild()->state().focused);
               // A white frame one pixel outside the name's box.
               EXPECT_TRUE(white(box.left() - 1, box.center().y()));
               EXPECT_TRUE(white(box.right() + 1, box.center().y()));
               EXPECT_TRUE(white(box.center().x(), box.top() - 1));
               QTest::keyClick(ClientWidget(), Qt::Key_Escape);
           }),
           Until([&] { return Page()->focusChild() == nullptr; }), Do([&] {
               EXPECT_FALSE(
                   Table(Page())->tableInterface()->cellAt(0, 0)->child(0)->state().focused);
               EXPECT_FALSE(white(box.left() - 1, box.center().y()));
           })});
}

TEST_F(AccessibleTest, MenuItemsCarryTheirMnemonicsAndAcceleratorsAsKeyBindings)
{
    auto* bar = FrameWidget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* options = QAccessible::queryAccessibleInterface(bar)->child(0);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->text(QAccessible::Name), "Options");
    QAccessibleInterface* menu = options->child(0);
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* year = menu->child(0);
    EXPECT_EQ(year->role(), QAccessible::MenuItem);
    EXPECT_EQ(year->text(QAccessible::Name), "Year...");
    EXPECT_EQ(year->parent()->object(), menu->object());
    // The accelerator comes from the frame's table; the binding is the mnemonic, the
    // keys through the bar and the accelerator, as desktop readers read one.
    EXPECT_EQ(year->text(QAccessible::Accelerator), "Ctrl+Y");
    ASSERT_NE(year->actionInterface(), nullptr);
    EXPECT_EQ(
        year->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
        (QStringList{"y", "<Alt>o:y", "<Control>y"}));
    EXPECT_EQ(menu->child(2)->text(QAccessible::Name), "About...");
    EXPECT_EQ(menu->child(2)->actionInterface()->keyBindingsForAction(
                  QAccessibleActionInterface::pressAction()),
              (QStringList{"a", "<Alt>o:a", "<Control>a"}));
    EXPECT_EQ(options->actionInterface()->keyBindingsForAction(
                  QAccessibleActionInterface::showMenuAction()),
              (QStringList{"o", "<Alt>o", ""}));
    QAccessibleInterface* exit = QAccessible::queryAccessibleInterface(bar)->child(1);
    EXPECT_EQ(exit->text(QAccessible::Name), "Exit");
    EXPECT_EQ(exit->text(QAccessible::Accelerator), "");  // none in this frame's table
    // Ctrl+Y is still the core's accelerator, no shortcut of Qt's: it reaches the client
    // as a command.
    Drive({Do([&] {
               Forget();
               ClientWidget()->setFocus();
               QTest::keyClick(ClientWidget(), Qt::Key_Y, Qt::ControlModifier);
           }),
           Until([] { return !Received(WM_COMMAND).empty(); }), Do([] {
               EXPECT_EQ(SHORT1FROMMP(Received(WM_COMMAND).front().mp1), CMD_YEAR);
               EXPECT_EQ(Received(WM_COMMAND).size(), 1u);
           })});
}

TEST_F(AccessibleTest, PressActionOfAMenuItemChoosesIt)
{
    auto* bar = FrameWidget()->findChild<QMenuBar*>();
    QAccessibleInterface* year =
        QAccessible::queryAccessibleInterface(bar)->child(0)->child(0)->child(0);
    Drive({Do([&] {
               Forget();
               year->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
           }),
           Until([] { return !Received(WM_COMMAND).empty(); }),
           Do([] { EXPECT_EQ(SHORT1FROMMP(Received(WM_COMMAND).front().mp1), CMD_YEAR); })});
}

TEST_F(AccessibleTest, HelpItemIsAMenuItemOfTheBarAtItsRightEnd)
{
    auto* bar = FrameWidget()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* barNode = QAccessible::queryAccessibleInterface(bar);
    std::vector<QAccessibleInterface*> found;
    for (int i = 0; i < barNode->childCount(); ++i)
        if (QAccessibleInterface* item = barNode->child(i);
            item != nullptr && item->role() == QAccessible::MenuItem &&
            item->text(QAccessible::Name) == "F1=Help")
            found.push_back(item);
    ASSERT_EQ(found.size(), 1u);
    // Where the bar shows it, at the bar's right end, and it chooses help.
    Drive({Settled(), Do([&] {
               const QRect item = found[0]->rect();
               const QRect barRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
               EXPECT_TRUE(barRect.contains(item))
                   << "item at " << item.x() << "," << item.y() << " " << item.width() << "x"
                   << item.height() << ", bar at " << barRect.x() << "," << barRect.y() << " "
                   << barRect.width() << "x" << barRect.height();
               EXPECT_GT(item.left(), barRect.center().x());
               Forget();
               found[0]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
           }),
           Until([] { return !Received(WM_HELP).empty(); })});
}

namespace {

MRESULT FillingProc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return WinDefDlgProc(dialog, msg, mp1, mp2);
}

}  // namespace

TEST_F(AccessibleTest, DialogEntryAndListAreNamedByTheirLabels)
{
    Drive({Until([] { return winsys::ActiveModal() != NULLHANDLE; }), Do([] {
               QWidget* dialog = qtdriver::WidgetFor(winsys::ActiveModal());
               auto* entry = dialog->findChild<QLineEdit*>();
               auto* list = dialog->findChild<QListWidget*>();
               ASSERT_NE(entry, nullptr);
               ASSERT_NE(list, nullptr);
               EXPECT_EQ(QAccessible::queryAccessibleInterface(entry)->text(QAccessible::Name),
                         "Name:");
               EXPECT_EQ(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Name),
                         "Names");
               // The label points at its entry, for readers that follow that.
               for (QLabel* label : dialog->findChildren<QLabel*>()) {
                   if (label->text() == "Name:") {
                       EXPECT_EQ(label->buddy(), entry);
                   }
               }
               winsys::input::Close(winsys::ActiveModal());
           })},
          [&] { WinDlgBox(HWND_DESKTOP, client_, FillingProc, 0, PICK_DIALOG, nullptr); });
}

TEST_F(AccessibleTest, MessageBoxIsReadWithItsCaptionAndItsTextOnce)
{
    Drive({Until([] {
               return qobject_cast<QMessageBox*>(qtdriver::WidgetFor(winsys::ActiveModal())) !=
                      nullptr;
           }),
           Do([] {
               QWidget* box = qtdriver::WidgetFor(winsys::ActiveModal());
               QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
               EXPECT_EQ(iface->text(QAccessible::Name), "2005");
               // The text is the box's label; a description saying it again is read too.
               int texts = 0;
               for (int i = 0; i < iface->childCount(); ++i)
                   texts += iface->child(i)->text(QAccessible::Name) ==
                            "No bowl games on file for this year";
               EXPECT_EQ(texts, 1);
               EXPECT_EQ(iface->text(QAccessible::Description), "");
               winsys::input::MessageBoxAnswered(winsys::ActiveModal(), MBID_OK);
           })},
          [&] {
              WinMessageBox(HWND_DESKTOP, client_, "No bowl games on file for this year", "2005", 1,
                            MB_OK | MB_ICONEXCLAMATION);
          });
}

namespace {

QAccessibleInterface* Accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QLabel* LabelShowing(QWidget* dialog, const QString& text)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

}  // namespace

TEST_F(AccessibleTest, EntryFieldIsOneRunOfItsWholeTextAndItsEditsReachTheWindow)
{
    HWND entryWindow = NULLHANDLE;
    QLineEdit* entry = nullptr;
    Drive({Until([] { return winsys::ActiveModal() != NULLHANDLE; }), Do([&] {
               entry = qtdriver::WidgetFor(winsys::ActiveModal())->findChild<QLineEdit*>();
               ASSERT_NE(entry, nullptr);
               entryWindow = qtdriver::HandleOf(entry);
               QAccessibleTextInterface* text = Accessible(entry)->textInterface();
               ASSERT_NE(text, nullptr);
               EXPECT_EQ(text->text(0, text->characterCount()), "19");
               // A reader builds the field's line from its runs of attributes: one run over
               // the whole text, from any offset in it (Qt's own gives an empty run at
               // each, read as "1").
               for (int offset = 0; offset <= 2; ++offset) {
                   SCOPED_TRACE(offset);
                   int start = -1, end = -1;
                   text->attributes(offset, &start, &end);
                   EXPECT_EQ(start, 0);
                   EXPECT_EQ(end, 2);
               }
               entry->selectAll();
               QTest::keyClicks(entry, "Rose");
           }),
           Until([&] { return winsys::Find(entryWindow)->text == "Rose"; }), Do([&] {
               QAccessibleTextInterface* text = Accessible(entry)->textInterface();
               int start = -1, end = -1;
               text->attributes(3, &start, &end);
               EXPECT_EQ(end - start, 4);
               // An edit a reader makes is an edit of the user's: the window has it.
               Accessible(entry)->editableTextInterface()->replaceText(0, 4, "Iowa");
           }),
           Until([&] { return winsys::Find(entryWindow)->text == "Iowa"; }),
           Do([] { winsys::input::Close(winsys::ActiveModal()); })},
          [&] { WinDlgBox(HWND_DESKTOP, client_, FillingProc, 0, PICK_DIALOG, nullptr); });
}

TEST_F(AccessibleTest, TextsOnOneLineReadAsThatLineAndShortLooseTextsDescribeTheDialog)
{
    struct Case {
        ULONG dialog;
        const char* description;
    };
    // A dialog of short texts is described by them (a reader speaks longer ones by
    // themselves); the texts that label a field or a list are the field's and the list's.
    const Case cases[] = {{LINES_DIALOG, ""}, {ABOUT_DIALOG, "TALVO"}, {PICK_DIALOG, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        Drive({Until([] { return winsys::ActiveModal() != NULLHANDLE; }), Do([&] {
                   QWidget* dialog = qtdriver::WidgetFor(winsys::ActiveModal());
                   EXPECT_EQ(Accessible(dialog)->role(), QAccessible::Dialog);
                   EXPECT_EQ(Accessible(dialog)->text(QAccessible::Description), c.description);
                   if (c.dialog == LINES_DIALOG) {
                       // The line's first text carries the line, left to right; the hint
                       // beside it is read with it, not again on its own.
                       QAccessibleInterface* line =
                           Accessible(LabelShowing(dialog, "   -   by year"));
                       QAccessibleInterface* hint = Accessible(LabelShowing(dialog, "(ctrl-y)"));
                       ASSERT_NE(line, nullptr);
                       ASSERT_NE(hint, nullptr);
                       EXPECT_EQ(line->text(QAccessible::Name), "   -   by year (ctrl-y)");
                       EXPECT_FALSE(line->state().invisible);
                       EXPECT_TRUE(hint->state().invisible);
                       EXPECT_TRUE(hint->state().offscreen);
                       QAccessibleInterface* heading =
                           Accessible(LabelShowing(dialog, "Keys of the views"));
                       EXPECT_EQ(heading->text(QAccessible::Name), "Keys of the views");
                       EXPECT_FALSE(heading->state().invisible);
                   }
                   if (c.dialog == PICK_DIALOG) {
                       // Still the label of its field, for readers that follow that.
                       QAccessibleInterface* label = Accessible(LabelShowing(dialog, "Name:"));
                       const auto labelled = label->relations(QAccessible::Labelled);
                       ASSERT_EQ(labelled.size(), 1);
                       EXPECT_EQ(labelled.front().first->object(), dialog->findChild<QLineEdit*>());
                   }
                   winsys::input::Close(winsys::ActiveModal());
               })},
              [&] { WinDlgBox(HWND_DESKTOP, client_, FillingProc, 0, c.dialog, nullptr); });
    }
}

namespace {

// A page like the team view's, scrolled `sideways` pixels to the right: a row of a
// season (drawn with its colon, as the bowl view draws one) and a team, both links, and
// below the rows what the page says after them.
LONG sideways = 0;

void PaintRecordPage(HPS hps, const RECTL& window)
{
    WinFillRect(hps, &window, CLR_BLACK);
    GpiSetColor(hps, CLR_DARKCYAN);
    GpiSetTag(hps, 1);
    POINTL year{40 - sideways, 200};
    GpiCharStringAt(hps, &year, 5, "1987:");
    GpiSetTag(hps, 3);
    POINTL team{160 - sideways, 200};
    GpiCharStringAt(hps, &team, 4, "Iowa");
    GpiSetTag(hps, 0);
    POINTL record{40 - sideways, 150};
    GpiCharStringAt(hps, &record, 18, "Bowl Record: 1-0-0");
}

}  // namespace

TEST_F(AccessibleTest, LinkIsNamedWithoutTheColonItsTextEndsWith)
{
    sideways = 0;
    clientPainter = PaintRecordPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
        QAccessibleTableInterface* t = Table(Page())->tableInterface();
        EXPECT_EQ(Name(t->cellAt(0, 0)), "1987:");  // the cell as drawn
        EXPECT_EQ(Name(t->cellAt(0, 0)->child(0)), "1987");
        EXPECT_EQ(Name(t->cellAt(0, 1)->child(0)), "Iowa");
    })});
}

TEST_F(AccessibleTest, LineOnTheScreenIsWhatShowsOfItSentencesAreTheDrawnLines)
{
    // Scrolled so far that the season lies wholly left of the window, the team inside it,
    // and the record cut by the window's left edge.
    const QFontMetrics fm(qtdriver::ClientFont());
    sideways = 40 + fm.horizontalAdvance("1987:") + 1;
    clientPainter = PaintRecordPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
        QAccessibleTextInterface* text = Page()->textInterface();
        const QString all = text->text(0, text->characterCount());
        ASSERT_EQ(all, "1987: Iowa\nBowl Record: 1-0-0\n");
        int start = -1, end = -1;
        // From anywhere in the drawn line, the screen's line is the team alone.
        for (const int offset : {0, 3, 6, 9}) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), "Iowa");
            EXPECT_EQ(start, 6);
            EXPECT_EQ(end, 10);
        }
        const QString cut = text->textAtOffset(11, QAccessible::LineBoundary, &start, &end);
        EXPECT_TRUE(QString("Bowl Record: 1-0-0").endsWith(cut) && cut.size() < 18)
            << cut.toStdString();
        EXPECT_GE(text->characterRect(start).left(), ClientWidget()->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_EQ(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), cut);
        // Reading on takes the drawn lines whole.
        EXPECT_EQ(text->textAtOffset(9, QAccessible::SentenceBoundary, &start, &end), "1987: Iowa");
        EXPECT_EQ(text->textAfterOffset(3, QAccessible::SentenceBoundary, &start, &end),
                  "Bowl Record: 1-0-0");
    })});
}

TEST_F(AccessibleTest, CaretPutOnALineOutsideTheWindowScrollsItInAsTheArrowKeysWould)
{
    shift = 0;
    title = "1987 TALVORAMA";
    clientPainter = PaintPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    int iowa = 0;
    LONG lines = 0;
    Drive({Do([&] {
               QAccessibleTextInterface* text = Page()->textInterface();
               iowa = int(text->text(0, text->characterCount()).indexOf("Iowa"));
               // Drawn on the baseline 100 pixels below the window's bottom.
               const winsys::Window* w = winsys::Find(client_);
               const FONTMETRICS fm = winsys::TheDriver().QueryFontMetrics(*w);
               lines = (100 + fm.lMaxDescender + fm.lMaxBaselineExt - 1) / fm.lMaxBaselineExt;
               Forget();
               text->setCursorPosition(iowa + 2);
               EXPECT_EQ(text->cursorPosition(), iowa + 2);
           }),
           Until([&] { return LONG(Received(WM_VSCROLL).size()) >= lines; }), Do([&] {
               for (const Message& m : Received(WM_VSCROLL))
                   EXPECT_EQ(SHORT2FROMMP(m.mp2), SB_LINEDOWN);
               EXPECT_EQ(LONG(Received(WM_VSCROLL).size()), lines);
               // A line that shows is left where it is.
               Forget();
               Page()->textInterface()->setCursorPosition(0);
           }),
           Until([] { return !winsys::HasPendingWork(); }),
           Do([] { EXPECT_TRUE(Received(WM_VSCROLL).empty()); })});
}

TEST_F(AccessibleTest, TabReachesWhatThePageSaysAfterItsRowsWhichOpensNothing)
{
    sideways = 0;
    clientPainter = PaintRecordPage;
    WinInvalidateRect(client_, nullptr, FALSE);
    Drive({Do([&] {
               ClientWidget()->setFocus();
               for (int i = 0; i < 3; ++i)
                   QTest::keyClick(ClientWidget(), Qt::Key_Tab);
           }),
           Until([&] {
               return Page()->focusChild() != nullptr &&
                      Name(Page()->focusChild()) == "Bowl Record: 1-0-0";
           }),
           Do([&] {
               QAccessibleInterface* record = Page()->focusChild();
               EXPECT_EQ(record, Table(Page())->tableInterface()->summary());
               // In the tree after the table, and like it left to the page's text for
               // review on the screen.
               ASSERT_EQ(Page()->childCount(), 2);
               EXPECT_EQ(Page()->child(1), record);
               EXPECT_EQ(record->parent(), Page());
               EXPECT_EQ(Page()->indexOfChild(record), 1);
               EXPECT_TRUE(record->state().offscreen);
               EXPECT_EQ(record->role(), QAccessible::StaticText);
               EXPECT_TRUE(record->state().focusable);
               EXPECT_TRUE(record->state().focused);
               Forget();
               QTest::keyClick(ClientWidget(), Qt::Key_Return);
           }),
           Until([] { return !Received(WM_CHAR).empty() && !winsys::HasPendingWork(); }), Do([&] {
               EXPECT_TRUE(Received(WM_BUTTON1DBLCLK).empty());
               EXPECT_EQ(Name(Page()->focusChild()), "Bowl Record: 1-0-0");
           })});
}
