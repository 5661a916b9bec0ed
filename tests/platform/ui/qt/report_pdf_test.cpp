// Report pages painted by Qt into PDF files and read back with poppler's
// pdftotext: every line once, on its page, where its band puts it, at the
// size its font asks for; other paper keeping the margins; chosen pages
// printed alone; the first page rendered to PNG with pdftoppm. With
// QVN_REPORT_PICTURES naming a folder, that PNG is also written there
// (report_page1.png), and the first page on each other paper
// (report_<paper>.png).

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPageRanges>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrintPreviewWidget>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../report/sample_report.h"
#include "pdf_text.h"
#include "picture_backend.h"
#include "platform/report/report.h"
#include "platform/ui/qt/qt_backend.h"
#include "platform/ui/qt/report_painter.h"
#include "support/temp_folder.h"

namespace qvn::ui::qt {
namespace {

namespace fs = std::filesystem;
using report::sample::Entry;

using test_pdf::find;
using test_pdf::kPointsPerThou;
using test_pdf::PdfText;
using test_pdf::run;
using test_pdf::Word;

constexpr double kTolerance = 1.0;  // points

PdfText read_pdf(const fs::path& pdf) { return test_pdf::read_pdf(QVN_PDFTOTEXT, pdf); }

// The sample listing of `count` entries, laid out.
std::unique_ptr<report::Report> listing(Entry& e, int count, const std::string& long_event = {}) {
  std::string error;
  auto report = report::Report::create(report::sample::report_def(e), &error);
  EXPECT_NE(report, nullptr) << error;
  if (!report) return report;
  report->open();
  for (int i = 0; i < count; ++i) {
    report::sample::fill_entry(e, i);
    if (!long_event.empty() && i == 0) e.event = long_event;
    report->print("?DETAIL");
  }
  report->end_page();
  return report;
}

class ReportPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(QVN_PDFTOTEXT)) << "pdftotext is missing: install poppler-utils (scripts/install-deps.sh)";
  }

  fs::path pdf(const std::string& name) const { return dir_ / (name + ".pdf"); }

  test_support::TempFolder folder_{"qvn-report-pdf"};
  const fs::path dir_ = folder_.path();
};

// Where the sample's items lie on the page, in points, before any scaling.
double line_top(int line) {
  return (report::sample::kDetailArea.y + line * report::sample::kLineHeight + report::sample::kEventAt.y) *
         kPointsPerThou;
}
constexpr double kEventLeft = (report::sample::kDetailArea.x + report::sample::kEventAt.x) * kPointsPerThou;
constexpr double kNameLeft = (report::sample::kDetailArea.x + report::sample::kNameAt.x) * kPointsPerThou;
constexpr double kEventRight =
    (report::sample::kDetailArea.x + report::sample::kEventAt.x + report::sample::kEventAt.w) * kPointsPerThou;
constexpr double kPageLeft = (report::sample::kFooterAt.x + report::sample::kPageAt.x) * kPointsPerThou;
constexpr double kPageTop = (report::sample::kFooterAt.y + report::sample::kPageAt.y) * kPointsPerThou;
constexpr double kTitleTop = (report::sample::kHeaderAt.y + report::sample::kTitleAt.y) * kPointsPerThou;
constexpr double kTitleCentre =
    (report::sample::kHeaderAt.x + report::sample::kTitleAt.x + report::sample::kTitleAt.w / 2.0) * kPointsPerThou;

// Where the pages stand on the paper: the layout scaled by `scale`, then
// moved by (dx, dy) points.
struct Placed {
  double scale = 1.0;
  double dx = 0.0;
  double dy = 0.0;
  double x(double points) const { return dx + points * scale; }
  double y(double points) const { return dy + points * scale; }
};

// Every entry once on its page at its line, and each page's title and number
// where the bands put them, all placed by `at`.
void expect_listing(const PdfText& text, int count, const Placed& at) {
  const int pages = (count + report::sample::kLinesPerPage - 1) / report::sample::kLinesPerPage;
  ASSERT_EQ(static_cast<int>(text.pages.size()), pages);
  for (int i = 0; i < count; ++i) {
    const std::string word = report::sample::event_word(i);
    const auto found = find(text, word);
    ASSERT_EQ(found.size(), 1u) << word << " appears " << found.size() << " times";
    const Word& w = *found[0];
    EXPECT_EQ(w.page, i / report::sample::kLinesPerPage + 1) << word;
    EXPECT_NEAR(w.left, at.x(kEventLeft), kTolerance) << word;
    EXPECT_NEAR(w.top, at.y(line_top(i % report::sample::kLinesPerPage)), kTolerance) << word;
  }
  for (int page = 1; page <= pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const auto label = find(text, "Page", page);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NEAR(label[0]->left, at.x(kPageLeft), kTolerance);
    EXPECT_NEAR(label[0]->top, at.y(kPageTop), kTolerance);
    const auto number = find(text, std::to_string(page), page);
    ASSERT_FALSE(number.empty());
    bool beside = false;
    for (const Word* n : number) beside |= std::abs(n->top - label[0]->top) < kTolerance && n->left > label[0]->left;
    EXPECT_TRUE(beside) << "the page number stands beside \"Page\"";
    const auto title = find(text, "Activity", page);
    const auto log = find(text, "Log", page);
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(title[0]->top, at.y(kTitleTop), kTolerance);
    EXPECT_NEAR((title[0]->left + log[0]->left + log[0]->width) / 2, at.x(kTitleCentre), 1.5 * kTolerance);
    const auto [page_w, page_h] = text.pages.at(page);
    for (const Word& w : text.words) {
      if (w.page != page) continue;
      EXPECT_GE(w.left, 0) << w.text;
      EXPECT_LE(w.left + w.width, page_w + kTolerance) << w.text;
      EXPECT_LE(w.top + w.height, page_h + kTolerance) << w.text;
    }
  }
}

class ListingPdfTest : public ReportPdfTest, public ::testing::WithParamInterface<int> {};

TEST_P(ListingPdfTest, EveryLineOnceOnItsPageWhereItsBandPutsIt) {
  const int count = GetParam();
  Entry e;
  auto report = listing(e, count);
  ASSERT_NE(report, nullptr);
  std::string error;
  ASSERT_TRUE(write_pdf(report->document(), pdf("listing").string(), {}, &error)) << error;
  const PdfText text = read_pdf(pdf("listing"));
  expect_listing(text, count, {});
  // Letter, portrait.
  EXPECT_NEAR(text.pages.at(1).first, 612, kTolerance);
  EXPECT_NEAR(text.pages.at(1).second, 792, kTolerance);
  for (int i = 0; i < count; ++i) {
    const auto name = find(text, "APP" + std::to_string(i % 5) + ".APP", i / report::sample::kLinesPerPage + 1);
    bool at_line = false;
    for (const Word* w : name) {
      at_line |= std::abs(w->top - line_top(i % report::sample::kLinesPerPage)) < kTolerance &&
                 std::abs(w->left - kNameLeft) < kTolerance;
    }
    EXPECT_TRUE(at_line) << "name of entry " << i;
  }
  // Every date keeps its year, also with a two-digit day that makes it a
  // little wider than its column.
  EXPECT_EQ(find(text, "2024").size(), static_cast<size_t>(count));
}

INSTANTIATE_TEST_SUITE_P(Entries, ListingPdfTest, ::testing::Values(1, 26, 27, 53));

TEST_F(ReportPdfTest, AReportWithoutPagesMakesNoFile) {
  Entry e;
  auto report = listing(e, 0);
  ASSERT_NE(report, nullptr);
  std::string error;
  EXPECT_FALSE(write_pdf(report->document(), pdf("empty").string(), {}, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(pdf("empty")));
}

TEST_F(ReportPdfTest, TextsPrintAtTheSizeTheirFontAsks) {
  Entry e;
  auto report = listing(e, 1);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(write_pdf(report->document(), pdf("one").string()));
  const PdfText text = read_pdf(pdf("one"));
  // The widths the fonts give at their sizes, measured at the printer's
  // resolution and turned into points.
  QImage device(10, 10, QImage::Format_RGB32);
  device.setDotsPerMeterX(static_cast<int>(std::lround(1200 / 0.0254)));
  device.setDotsPerMeterY(static_cast<int>(std::lround(1200 / 0.0254)));
  const auto width_pt = [&](const char* word, int points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return QFontMetricsF(QFont(f, &device), &device).horizontalAdvance(QString::fromLatin1(word)) * 72.0 / 1200.0;
  };
  const auto title = find(text, "Activity");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_NEAR(title[0]->width, width_pt("Activity", 10, true), kTolerance);
  const auto page = find(text, "Page");
  ASSERT_EQ(page.size(), 1u);
  EXPECT_NEAR(page[0]->width, width_pt("Page", 8, false), kTolerance);
  const auto event = find(text, report::sample::event_word(0));
  ASSERT_EQ(event.size(), 1u);
  EXPECT_NEAR(event[0]->width, width_pt(report::sample::event_word(0).c_str(), 10, false), kTolerance);
}

TEST_F(ReportPdfTest, ATextWiderThanItsBoxIsCutAtItsEdge) {
  Entry e;
  const std::string long_event = "cut-" + std::string(76, 'W');
  auto report = listing(e, 2, long_event);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(write_pdf(report->document(), pdf("cut").string()));
  const PdfText text = read_pdf(pdf("cut"));
  const Word* cut = nullptr;
  for (const Word& w : text.words) {
    if (w.text.rfind("cut-", 0) == 0) cut = &w;
  }
  ASSERT_NE(cut, nullptr);
  EXPECT_LT(cut->text.size(), long_event.size());
  EXPECT_EQ(long_event.substr(0, cut->text.size()), cut->text);
  EXPECT_LE(cut->left + cut->width, kEventRight + kTolerance);
  EXPECT_NEAR(cut->top, line_top(0), kTolerance) << "the line keeps its height";
  EXPECT_EQ(find(text, report::sample::event_word(1)).size(), 1u);
}

struct Paper {
  const char* title;
  PdfPaper paper;
};

std::ostream& operator<<(std::ostream& os, const Paper& p) { return os << p.title; }

class PaperTest : public ReportPdfTest, public ::testing::WithParamInterface<Paper> {};

// The sample's margins on the US Letter, portrait, it is laid out on (8500
// by 11000 thousandths), in points.
struct Margins {
  double left = 0, top = 0, right = 0, bottom = 0;
};

Margins portrait_margins(const report::ReportDocument& doc) {
  return {report::sample::kHeaderAt.x * kPointsPerThou, report::sample::kHeaderAt.y * kPointsPerThou,
          (8500 - doc.width()) * kPointsPerThou, (11000 - doc.height()) * kPointsPerThou};
}

// On paper other than the one it is laid out on, a report keeps the margins
// it has there and stands centred between them, scaled down evenly when it
// must be. Every entry once where that puts it, no text in the margins (the
// footer keeps the paper under it that a printer needs), and the title
// halfway between the left and right margins.
void expect_margins_kept(const PdfText& text, const report::ReportDocument& doc, int count) {
  ASSERT_FALSE(text.pages.empty());
  const auto [page_w, page_h] = text.pages.at(1);
  const Margins m = portrait_margins(doc);
  const double room_w = page_w - m.left - m.right;
  const double room_h = page_h - m.top - m.bottom;
  const double report_w = doc.width() * kPointsPerThou - m.left;
  const double report_h = doc.height() * kPointsPerThou - m.top;
  Placed at;
  at.scale = std::min({1.0, room_w / report_w, room_h / report_h});
  at.dx = m.left + (room_w - report_w * at.scale) / 2 - m.left * at.scale;
  at.dy = m.top + (room_h - report_h * at.scale) / 2 - m.top * at.scale;
  expect_listing(text, count, at);
  for (const Word& w : text.words) {
    EXPECT_GE(w.left, m.left - kTolerance) << w.text << " on page " << w.page;
    EXPECT_GE(w.top, m.top - kTolerance) << w.text << " on page " << w.page;
    EXPECT_LE(w.left + w.width, page_w - m.right + kTolerance) << w.text << " on page " << w.page;
    EXPECT_LE(w.top + w.height, page_h - m.bottom + kTolerance) << w.text << " on page " << w.page;
  }
  const Word& title = *find(text, "Activity", 1).at(0);
  const Word& log = *find(text, "Log", 1).at(0);
  EXPECT_NEAR((title.left + log.left + log.width) / 2, (m.left + page_w - m.right) / 2, 1.5 * kTolerance);
}

TEST_P(PaperTest, PagesKeepTheirMarginsStandCentredAndLoseNothing) {
  Entry e;
  auto report = listing(e, 53);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(write_pdf(report->document(), pdf("paper").string(), GetParam().paper));
  expect_margins_kept(read_pdf(pdf("paper")), report->document(), 53);
  if (std::getenv("QVN_REPORT_PICTURES") != nullptr) {
    std::string name = GetParam().title;
    std::replace(name.begin(), name.end(), ' ', '-');
    const fs::path stem = dir_ / ("report_" + name);
    run(std::string(QVN_PDFTOPPM) + " -png -r 50 -f 1 -l 1 -singlefile '" + pdf("paper").string() + "' '" +
        stem.string() + "'");
    test::copy_picture(stem.string() + ".png", "QVN_REPORT_PICTURES", "report_" + name + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(Papers, PaperTest,
                         ::testing::Values(Paper{"Letter portrait", {PaperSize::Letter, false}},
                                           Paper{"Letter landscape", {PaperSize::Letter, true}},
                                           Paper{"A4 portrait", {PaperSize::A4, false}},
                                           Paper{"A5 portrait", {PaperSize::A5, false}},
                                           Paper{"A5 landscape", {PaperSize::A5, true}}));

TEST_F(ReportPdfTest, ChosenPagesArePrintedAlone) {
  Entry e;
  auto report = listing(e, 80);
  ASSERT_NE(report, nullptr);
  ASSERT_EQ(report->document().page_count(), 4u);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf("chosen").string()));
  set_up_printer(printer);
  printer.setPrintRange(QPrinter::PageRange);
  QPageRanges ranges;
  ranges.addRange(2, 3);
  printer.setPageRanges(ranges);
  EXPECT_EQ(paint_document(report->document(), printer), (std::vector<int>{2, 3}));
  const PdfText text = read_pdf(pdf("chosen"));
  ASSERT_EQ(text.pages.size(), 2u);
  EXPECT_EQ(find(text, report::sample::event_word(26)).at(0)->page, 1);
  EXPECT_EQ(find(text, report::sample::event_word(77)).at(0)->page, 2);
  EXPECT_TRUE(find(text, report::sample::event_word(25)).empty());
  EXPECT_TRUE(find(text, report::sample::event_word(78)).empty());
  EXPECT_FALSE(find(text, "2", 1).empty());
  EXPECT_FALSE(find(text, "3", 2).empty());
}

TEST_F(ReportPdfTest, TheFirstPageRendersToAPicture) {
  ASSERT_TRUE(fs::exists(QVN_PDFTOPPM)) << "pdftoppm is missing: install poppler-utils (scripts/install-deps.sh)";
  Entry e;
  auto report = listing(e, 30);
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(write_pdf(report->document(), pdf("picture").string()));
  const fs::path png = dir_ / "report_page1.png";
  run(std::string(QVN_PDFTOPPM) + " -png -r 100 -f 1 -l 1 -singlefile '" + pdf("picture").string() + "' '" +
      (dir_ / "report_page1").string() + "'");
  ASSERT_TRUE(fs::exists(png));
  QImage image;
  ASSERT_TRUE(image.load(QString::fromStdString(png.string())));
  // Letter at 100 dots an inch.
  EXPECT_EQ(image.width(), 850);
  EXPECT_EQ(image.height(), 1100);
  // The grey strip under the title, between the column lines.
  const QColor strip = image.pixelColor(static_cast<int>((500 + 700) * 0.1), static_cast<int>((1000 + 270) * 0.1));
  EXPECT_EQ(strip, QColor(0xC0, 0xC0, 0xC0));
  // The margin above the header is blank.
  EXPECT_EQ(image.pixelColor(400, 50), QColor(Qt::white));
  test::copy_picture(png, "QVN_REPORT_PICTURES", "report_page1.png");
}

// Shows the document in the preview and calls `step` every 10 ms with the
// window in front, the preview or a dialog over it, until it answers that
// it is done; after about 30 s on a busy machine the window in front is
// closed instead.
PreviewResult preview_stepping(const report::ReportDocument& doc, const std::function<bool(QWidget*)>& step) {
  auto backend = QtBackend::create();
  if (backend == nullptr) {
    ADD_FAILURE() << "no Qt backend";
    return {};
  }
  QTimer poll;
  int polls = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (++polls > 3000) {
      poll.stop();
      if (modal != nullptr) modal->close();
    } else if (modal != nullptr && step(modal)) {
      poll.stop();
    }
  });
  poll.start(10);
  return backend->preview(doc, PreviewDef{});
}

// The preview's page view once the preview in front shows its pages.
QPrintPreviewWidget* pages_shown(QWidget* modal) {
  auto* dialog = qobject_cast<QPrintPreviewDialog*>(modal);
  auto* widget = dialog == nullptr ? nullptr : dialog->findChild<QPrintPreviewWidget*>();
  return widget != nullptr && widget->pageCount() > 0 ? widget : nullptr;
}

// The preview opens on Qt's offscreen platform with the report's pages,
// titled and maximised, and closes without printing.
TEST(ReportPreviewTest, OpensWithThePagesAndClosesWithoutPrinting) {
  Entry e;
  auto report = listing(e, 60);
  ASSERT_NE(report, nullptr);
  QString title;
  bool maximized = false;
  bool zoom = false;
  int pages = -1;
  bool seen = false;
  const PreviewResult result = preview_stepping(report->document(), [&](QWidget* modal) {
    QPrintPreviewWidget* widget = pages_shown(modal);
    if (widget == nullptr) return false;
    seen = true;
    title = modal->windowTitle();
    maximized = modal->windowState().testFlag(Qt::WindowMaximized);
    pages = widget->pageCount();
    for (QAction* a : modal->findChildren<QAction*>()) zoom |= a->text() == QStringLiteral("Zoom in") && a->isEnabled();
    modal->close();
    return true;
  });
  ASSERT_TRUE(seen) << "no preview came up";
  EXPECT_EQ(title, QStringLiteral("Report Preview"));
  EXPECT_TRUE(maximized);
  EXPECT_TRUE(zoom);
  EXPECT_EQ(pages, 3);
  EXPECT_FALSE(result.printed);
  EXPECT_TRUE(result.pages.empty());
}

// Un-maximised, as a window manager does it, the preview keeps a size that
// shows a page and most of the screen's height, within the screen. Zoomed to
// 100% by typing it into its zoom box, the page's whole width is in view, or
// the window is as wide as the screen allows.
TEST(ReportPreviewTest, UnMaximisedItShowsAPagesWidthAndMostOfTheScreensHeight) {
  Entry e;
  auto report = listing(e, 60);
  ASSERT_NE(report, nullptr);
  QRect normal, shown, room;
  int beyond_view = -1;
  int stage = 0;
  preview_stepping(report->document(), [&](QWidget* modal) {
    QPrintPreviewWidget* widget = pages_shown(modal);
    if (widget == nullptr) return false;
    if (stage == 0) {
      if (!modal->isMaximized()) return false;
      normal = modal->normalGeometry();
      room = modal->screen()->availableGeometry();
      modal->showNormal();
      stage = 1;
    } else if (stage == 1) {
      auto* zoom = modal->findChild<QComboBox*>();
      if (modal->isMaximized() || zoom == nullptr || zoom->lineEdit() == nullptr) return false;
      QLineEdit* typed = zoom->lineEdit();
      typed->setFocus();
      QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(typed, QStringLiteral("100"));
      QTest::keyClick(typed, Qt::Key_Return);
      stage = 2;
    } else if (std::abs(widget->zoomFactor() - 1.0) < 0.01) {
      shown = modal->geometry();
      auto* view = modal->findChild<QGraphicsView*>();
      if (view != nullptr) beyond_view = view->horizontalScrollBar()->maximum();
      modal->close();
      return true;
    }
    return false;
  });
  ASSERT_EQ(stage, 2) << "the preview did not come up maximised and go back to its normal size";
  ASSERT_FALSE(shown.isNull()) << "the zoom typed was not taken";
  EXPECT_TRUE(room.contains(normal)) << "normal " << normal.width() << "x" << normal.height() << " on a screen of "
                                     << room.width() << "x" << room.height();
  EXPECT_GE(normal.height(), room.height() * 3 / 4) << "a strip " << normal.height() << " high";
  EXPECT_EQ(shown.size(), normal.size());
  EXPECT_TRUE(beyond_view == 0 || shown.width() == room.width())
      << beyond_view << " pixels of the page beyond the view in a window " << shown.width() << " wide";
}

// What printing from the preview came to.
struct PrintedFromPreview {
  bool answered = false;  // the print dialog came up and was answered
  QString offered;        // the file it offered to print to
  PreviewResult result;
};

// Prints from the preview, the way a person does on a machine without a
// printer: in the preview the toolbar's actions named in `first` (such as
// "Landscape"), then "Print"; in the print dialog the PDF file `out` and,
// unless `to` is 0, the pages `from` to `to`. The dialogs' widgets are
// found by the names Qt gives them.
PrintedFromPreview print_from_preview(const report::ReportDocument& doc, const std::string& out,
                                      const QStringList& first, int from = 0, int to = 0) {
  PrintedFromPreview printed;
  bool asked = false;
  printed.result = preview_stepping(doc, [&](QWidget* modal) {
    if (!asked && pages_shown(modal) != nullptr) {
      QAction* print = nullptr;
      for (QAction* a : modal->findChildren<QAction*>()) {
        if (first.contains(a->text())) a->trigger();
        if (a->text() == QStringLiteral("Print")) print = a;
      }
      if (print != nullptr) {
        asked = true;
        QTimer::singleShot(0, print, &QAction::trigger);
      }
      return false;
    }
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    if (!asked || dialog == nullptr) return false;
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* range = dialog->findChild<QAbstractButton*>(QStringLiteral("printRange"));
    auto* from_box = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to_box = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    if (file == nullptr || range == nullptr || from_box == nullptr || to_box == nullptr) {
      dialog->reject();
      return true;
    }
    printed.answered = true;
    printed.offered = file->text();
    file->setText(QString::fromStdString(out));
    if (to != 0) {
      range->click();
      to_box->setValue(to);
      from_box->setValue(from);
    }
    dialog->accept();
    return true;
  });
  return printed;
}

// Here the pages 2 to 3 of 4; the print dialog offers a PDF file.
TEST_F(ReportPdfTest, PrintingChosenPagesFromThePreviewWritesThem) {
  Entry e;
  auto report = listing(e, 80);
  ASSERT_NE(report, nullptr);
  const std::string out = pdf("printed").string();
  const PrintedFromPreview printed = print_from_preview(report->document(), out, {}, 2, 3);
  ASSERT_TRUE(printed.answered) << "the print dialog did not come up";
  EXPECT_TRUE(printed.offered.endsWith(QStringLiteral(".pdf"))) << printed.offered.toStdString();
  EXPECT_TRUE(printed.result.printed);
  EXPECT_EQ(printed.result.pages, (std::vector<int>{2, 3}));
  const PdfText text = read_pdf(out);
  ASSERT_EQ(text.pages.size(), 2u);
  EXPECT_EQ(find(text, report::sample::event_word(26)).at(0)->page, 1);
  EXPECT_EQ(find(text, report::sample::event_word(77)).at(0)->page, 2);
  EXPECT_TRUE(find(text, report::sample::event_word(78)).empty());
}

// Turned to landscape in the preview and printed, the pages keep their
// margins and stand centred on the wide paper.
TEST_F(ReportPdfTest, PrintingLandscapeFromThePreviewKeepsTheMargins) {
  Entry e;
  auto report = listing(e, 53);
  ASSERT_NE(report, nullptr);
  const std::string out = pdf("landscape").string();
  const PrintedFromPreview printed = print_from_preview(report->document(), out, {QStringLiteral("Landscape")});
  ASSERT_TRUE(printed.answered) << "the print dialog did not come up";
  EXPECT_EQ(printed.result.pages, (std::vector<int>{1, 2, 3}));
  const PdfText text = read_pdf(out);
  ASSERT_FALSE(text.pages.empty());
  EXPECT_NEAR(text.pages.at(1).first, 792, kTolerance) << "landscape";
  EXPECT_NEAR(text.pages.at(1).second, 612, kTolerance) << "landscape";
  expect_margins_kept(text, report->document(), 53);
}

}  // namespace
}  // namespace qvn::ui::qt
