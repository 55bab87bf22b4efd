// A slow answer shows that the query waits: a window titled as the query's
// browser, with the bytes received so far, gone before the browser opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <set>

#include "app/recupera_info.h"
#include "app/recupera_info_curl.h"
#include "tests/app/query_fixture.h"

namespace ws {
namespace {

using WaitingIndicatorQuery = QueryOverService;

QDialog* shownIndicator() {
  for (QWidget* pWidget : QApplication::topLevelWidgets())
    if (pWidget->objectName() == "waitingIndicator" && pWidget->isVisible())
      return static_cast<QDialog*>(pWidget);
  return nullptr;
}

// What the indicator showed while the query ran, looked at every 50 ms.
struct Watched {
  std::set<QString> aTexts;
  std::set<QString> aTitles;
  bool lShownWithBrowser = false;
};

TEST_F(WaitingIndicatorQuery, aSlowAnswerShowsBytesArrivingOnBothStacks_andIsGoneBeforeTheBrowser) {
  struct Case {
    const char* cTitle;
    std::function<void()> query;
  };
  const Case cases[] = {{"SIN CURL", [] { RECUPERAINFO(); }},
                        {"USANDO LA CURL", [] { RECUPERAINFOCURL(); }}};
  for (const Case& c : cases) {
    // About 120 bytes, one every 25 ms: three seconds of a moving answer.
    ScriptedReply reply{200, "application/json", kInvoiceReply, ReplyFault::Trickle};
    reply.nTrickleEvery = std::chrono::milliseconds(25);
    service.queueReply(reply);

    Watched watched;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      QDialog* pIndicator = shownIndicator();
      if (!pIndicator) return;
      watched.aTitles.insert(pIndicator->windowTitle());
      watched.aTexts.insert(pIndicator->findChild<QLabel*>()->text());
      // WAITING_INDICATOR_SNAPSHOT=file keeps a picture of it for the docs.
      if (const char* cFile = std::getenv("WAITING_INDICATOR_SNAPSHOT");
          cFile && c.cTitle[0] == 'U')
        pIndicator->grab().save(QString::fromLocal8Bit(cFile));
    });
    look.start(50);
    const test::Step browser = [&](QWidget& window) {
      watched.lShownWithBrowser = shownIndicator() != nullptr;
      test::pressKey(Qt::Key_Escape)(window);
    };
    const auto aSeen = test::driveModals(c.query, {browser});
    look.stop();

    ASSERT_EQ(aSeen.size(), 1u) << c.cTitle << ": only the browser, as without the indicator";
    EXPECT_EQ(aSeen[0].cTitle.toStdString(), c.cTitle);
    EXPECT_EQ(watched.aTitles, std::set<QString>{c.cTitle});
    EXPECT_GE(watched.aTexts.size(), 3u) << c.cTitle << ": the figures move while bytes arrive";
    for (const QString& cText : watched.aTexts)
      EXPECT_TRUE(cText.startsWith("Esperando la respuesta del servicio...\n") &&
                  cText.contains(" bytes recibidos en "))
          << cText.toStdString();
    EXPECT_FALSE(watched.lShownWithBrowser) << c.cTitle;
    EXPECT_EQ(shownIndicator(), nullptr) << c.cTitle;
  }
}

TEST_F(WaitingIndicatorQuery, aQuickAnswerShowsNoIndicator) {
  service.queueReply({200, "application/json", kInvoiceReply, ReplyFault::None});
  bool lSeen = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { lSeen = lSeen || shownIndicator(); });
  look.start(10);
  const QueryRun run = runQuery([] { RECUPERAINFO(); });
  EXPECT_EQ(run.titles(), std::vector<std::string>{"SIN CURL"});
  EXPECT_FALSE(lSeen);
}

}  // namespace
}  // namespace ws
