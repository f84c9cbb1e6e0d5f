// A small StatusNotifierItem host for the tray tests, acting on the session
// bus as a desktop's panel does:
//   watch     owns org.kde.StatusNotifierWatcher and keeps the items that
//             register, until it is ended
//   wait      waits until a watcher is on the bus
//   activate  a click on the last registered item's icon
//   click N   opens that item's menu and clicks its N-th entry (from 1)
// activate and click wait (up to a minute) for an item to register, and end
// with status 0 when the item answered.
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr int kWaitSteps = 600;

class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  explicit Watcher(const QDBusConnection& bus)
      : vanished_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
    // An item whose owner leaves the bus is gone from the panel.
    connect(
        &vanished_, &QDBusServiceWatcher::serviceUnregistered, this,
        [this](const QString& service) {
          for (qsizetype i = items_.size() - 1; i >= 0; --i) {
            if (items_[i].section(QLatin1Char('/'), 0, 0) != service && owners_.value(i) != service)
              continue;
            const QString item = items_.takeAt(i);
            owners_.removeAt(i);
            emit StatusNotifierItemUnregistered(item);
          }
        });
  }
  QStringList items() const { return items_; }
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
    // A path alone names an object of the caller.
    const QString item =
        service.startsWith(QLatin1Char('/')) ? message.service() + service : service;
    if (items_.contains(item)) return;
    items_.append(item);
    owners_.append(message.service());
    vanished_.addWatchedService(item.section(QLatin1Char('/'), 0, 0));
    vanished_.addWatchedService(message.service());
    std::printf("registered %s\n", qPrintable(item));
    std::fflush(stdout);
    emit StatusNotifierItemRegistered(item);
  }
  void RegisterStatusNotifierHost(const QString&) { emit StatusNotifierHostRegistered(); }

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  QDBusServiceWatcher vanished_;
  QStringList items_;
  QStringList owners_;
};

int Fail(const QString& what) {
  std::fprintf(stderr, "sni-host: %s\n", qPrintable(what));
  return 1;
}

QDBusMessage Call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
  message.setArguments(arguments);
  return QDBusConnection::sessionBus().call(message, QDBus::Block, 20000);
}

QVariant Property(const QString& service, const QString& path, const QString& interface,
                  const QString& name) {
  const QDBusMessage reply = Call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {interface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().value<QDBusVariant>().variant();
}

bool WatcherPresent() {
  return QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QString::fromLatin1(kWatcherService));
}

// The item registered last whose program is still on the bus, as "service"
// and "path".
bool LastItem(QString* service, QString* path) {
  for (int step = 0; step < kWaitSteps; ++step) {
    const QStringList items = qdbus_cast<QStringList>(Property(
        QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
        QString::fromLatin1(kWatcherService), QStringLiteral("RegisteredStatusNotifierItems")));
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
      const qsizetype slash = items[i].indexOf(QLatin1Char('/'));
      *service = slash < 0 ? items[i] : items[i].left(slash);
      *path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : items[i].mid(slash);
      if (QDBusConnection::sessionBus().interface()->isServiceRegistered(*service)) return true;
    }
    QThread::msleep(100);
  }
  return false;
}

struct MenuEntry {
  int id = 0;
  QString label;
};

// The entries of the menu's first level, in order, separators left out.
QList<MenuEntry> TopEntries(const QDBusArgument& layout) {
  QList<MenuEntry> entries;
  int id = 0;
  QVariantMap properties;
  layout.beginStructure();
  layout >> id >> properties;
  layout.beginArray();
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument item = child.variant().value<QDBusArgument>();
    MenuEntry entry;
    QVariantMap itemProperties;
    item.beginStructure();
    item >> entry.id >> itemProperties;
    item.endStructure();
    if (itemProperties.value(QStringLiteral("type")).toString() == QLatin1String("separator"))
      continue;
    if (!itemProperties.value(QStringLiteral("visible"), true).toBool()) continue;
    entry.label = itemProperties.value(QStringLiteral("label")).toString();
    entries.append(entry);
  }
  layout.endArray();
  layout.endStructure();
  return entries;
}

int Click(const QString& service, const QString& itemPath, int position) {
  const QString path =
      Property(service, itemPath, QString::fromLatin1(kItemInterface), QStringLiteral("Menu"))
          .value<QDBusObjectPath>()
          .path();
  if (path.isEmpty()) return Fail(QStringLiteral("the item has no menu"));
  const QString menu = QString::fromLatin1(kMenuInterface);
  // As a panel does when the menu opens: the program fills in its texts.
  Call(service, path, menu, QStringLiteral("AboutToShow"), {0});
  const QDBusMessage layout =
      Call(service, path, menu, QStringLiteral("GetLayout"), {0, -1, QStringList()});
  if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2)
    return Fail(QStringLiteral("GetLayout: ") + layout.errorMessage());
  const QList<MenuEntry> entries = TopEntries(layout.arguments().at(1).value<QDBusArgument>());
  if (position < 1 || position > entries.size())
    return Fail(QStringLiteral("the menu has %1 entries").arg(entries.size()));
  const MenuEntry& entry = entries.at(position - 1);
  const QDBusMessage clicked =
      Call(service, path, menu, QStringLiteral("Event"),
           {entry.id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))),
            static_cast<uint>(QDateTime::currentSecsSinceEpoch())});
  if (clicked.type() != QDBusMessage::ReplyMessage)
    return Fail(QStringLiteral("Event: ") + clicked.errorMessage());
  std::printf("clicked %s\n", qPrintable(entry.label));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  const QString step = arguments.value(0);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return Fail(QStringLiteral("no session bus"));

  if (step == QLatin1String("watch")) {
    // A panel goes with its session; the bus going away does not end it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    Watcher watcher(bus);
    // The object first, so that whoever sees the name can call it.
    if (!bus.registerObject(QString::fromLatin1(kWatcherPath), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QString::fromLatin1(kWatcherService)))
      return Fail(QStringLiteral("cannot own the watcher name"));
    return QCoreApplication::exec();
  }
  if (step == QLatin1String("wait")) {
    for (int i = 0; i < kWaitSteps && !WatcherPresent(); ++i) QThread::msleep(100);
    return WatcherPresent() ? 0 : Fail(QStringLiteral("no watcher"));
  }
  QString service;
  QString path;
  if (step != QLatin1String("activate") && step != QLatin1String("click"))
    return Fail(QStringLiteral("usage: sni-host watch | wait | activate | click N"));
  if (!LastItem(&service, &path)) return Fail(QStringLiteral("no item registered"));
  if (step == QLatin1String("click")) return Click(service, path, arguments.value(1).toInt());
  const QDBusMessage reply =
      Call(service, path, QString::fromLatin1(kItemInterface), QStringLiteral("Activate"), {0, 0});
  if (reply.type() != QDBusMessage::ReplyMessage)
    return Fail(QStringLiteral("Activate: ") + reply.errorMessage());
  return 0;
}

#include "sni_host.moc"
