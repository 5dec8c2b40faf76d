/*
 * Typed preferences over an exchangeable store. A setter goes through store(), which passes a real
 * change to the backend and then emits changed(); a getter checks the stored type before it hands
 * the value out. The file backend answers from a map loaded at construction, so reads touch no
 * disk, and a change marks the map unwritten and queues one flush(). fromJson() and toJson() must
 * stay counterparts, since the getters depend on the types that come back from the file.
 */
#include "App/Platform/Preferences.h"

#include "ZuvexCore/Support/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace zuvex {

namespace {

class MemoryBackend final : public PreferencesBackend
{
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }

private:
    QMap<QString, QVariant> m_values;
};

// JSON's own types, and bytes as {"$bytes": base64}.
const auto kBytesTag = "$bytes"_L1;

QVariant fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        // toInteger() returns its default when the number is not whole or does not fit. For 7 both
        // calls give 7, so it is an integer; for 2.5 they give 0 and 1, so it stays a double.
        const qint64 a = v.toInteger(0), b = v.toInteger(1);
        return a == b ? QVariant(a) : QVariant(v.toDouble());
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QStringList strings;
        QVariantList list;
        bool allStrings = true;
        for (const QJsonValue& e : v.toArray()) {
            allStrings = allStrings && e.isString();
            strings << e.toString();
            list << fromJson(e);
        }
        // An empty array comes back as an empty string list, the type setStringList() stored it
        // with.
        return allStrings ? QVariant(strings) : QVariant(list);
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
        // Only an object with this single key and a string under it counts as bytes; others become
        // maps.
        if (o.size() == 1 && o.value(kBytesTag).isString())
            return QByteArray::fromBase64(o.value(kBytesTag).toString().toLatin1());
        return o.toVariantMap();
    }
    default:
        return {};
    }
}

QJsonValue toJson(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(v.toStringList());
    case QMetaType::QByteArray:
        return QJsonObject{{kBytesTag, QString::fromLatin1(v.toByteArray().toBase64())}};
    default:
        return QJsonValue::fromVariant(v);
    }
}

std::optional<QMap<QString, QVariant>> parse(const QByteArray& text)
{
    QMap<QString, QVariant> map;
    // An empty file means no preferences yet, not a damaged file, so it is not moved aside;
    // nullopt is kept for text that is no JSON object.
    if (text.trimmed().isEmpty())
        return map;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return map;
}

QByteArray serialise(const QMap<QString, QVariant>& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

void logLine(const QString& line)
{
    feedLog(u"preferences: "_s + line, QtWarningMsg);
}

} // namespace

SettingsFileBackend::SettingsFileBackend(const QString& filePath)
    : m_path(filePath), m_context(std::make_unique<QObject>())
{
    // Loading comes first, so that no write can replace the file before its values are in the map.
    read();
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_context.get(), [this] { flush(); });
}

SettingsFileBackend::~SettingsFileBackend()
{
    // Covers a backend destroyed before its queued write ran; that timer dies with m_context.
    flush();
}

void SettingsFileBackend::read()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    // Stays empty both when the file cannot be opened and when it does not parse, so both cases
    // take the path below.
    std::optional<QMap<QString, QVariant>> values;
    if (file.open(QIODevice::ReadOnly))
        values = parse(file.readAll());
    file.close();
    if (values) {
        m_values = std::move(*values);
        return;
    }
    // Written over, the file would be lost with whatever in it can still be saved by hand.
    const QString aside = m_path + u".bad"_s;
    // rename() does not overwrite an existing file, so an older copy has to go first; only the
    // latest unreadable file is kept.
    QFile::remove(aside);
    if (QFile::rename(m_path, aside)) {
        logLine(m_path + u" could not be read; it is kept as "_s + aside + u" and the defaults apply"_s);
        return;
    }
    m_keepOff = true;
    logLine(m_path + u" could not be read nor moved aside; the defaults apply and nothing is written to it"_s);
}

QVariant SettingsFileBackend::value(const QString& key) const
{
    return m_values.value(key);
}

void SettingsFileBackend::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
    changed();
}

void SettingsFileBackend::remove(const QString& key)
{
    m_values.remove(key);
    changed();
}

void SettingsFileBackend::changed()
{
    m_unwritten = true;
    if (m_writeQueued)
        return;
    // Without an application object there is no event loop to run the timer, so the change is
    // written at once.
    if (!QCoreApplication::instance()) {
        flush();
        return;
    }
    // The changes of one event (a sign-out removes many keys) make one write.
    m_writeQueued = true;
    QTimer::singleShot(0, m_context.get(), [this] {
        // Cleared before the write, so that a later change can queue another one even if this
        // write fails. A failed write is not retried by itself: the next change, the quit or the
        // destructor tries again.
        m_writeQueued = false;
        flush();
    });
}

bool SettingsFileBackend::flush()
{
    // With nothing to write this is a success; with changes that m_keepOff holds back it is false,
    // and they stay in memory.
    if (!m_unwritten || m_keepOff)
        return !m_unwritten;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // Narrowed before the first byte goes in, so the contents are not exposed while being
        // written.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray bytes = serialise(m_values);
        // Flushed first: a commit does not see a buffered write that failed, and would put a cut
        // file in place of the whole one.
        written = file.write(bytes) == bytes.size() && file.flush() && file.commit();
    }
    if (!written) {
        // Logged once per run of failures, not for each attempt; the first success after it logs
        // the recovery.
        if (!m_failing)
            logLine(m_path + u" could not be written ("_s + file.errorString()
                    + u"); the previous file stays, and the changes are kept until a later write succeeds"_s);
        m_failing = true;
        return false;
    }
    if (m_failing)
        logLine(m_path + u" is written again"_s);
    m_failing = false;
    m_unwritten = false;
    return true;
}

Preferences::Preferences(std::unique_ptr<PreferencesBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
}

Preferences::~Preferences() = default;

Preferences* Preferences::shared()
{
    // Created on first use and not deleted, so its backend's destructor does not run at exit; the
    // write at aboutToQuit is what saves the last changes.
    static Preferences* shared = [] {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(dir);
        return new Preferences(std::make_unique<SettingsFileBackend>(dir + u"/preferences.json"_s));
    }();
    return shared;
}

std::unique_ptr<Preferences> Preferences::inMemory()
{
    return std::make_unique<Preferences>(std::make_unique<MemoryBackend>());
}

std::optional<bool> Preferences::boolValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    return v.typeId() == QMetaType::Bool ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<qint64> Preferences::intValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> Preferences::doubleValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    // Integers are accepted too: 3.0 stored by setDouble() comes back from the file as the integer
    // 3, and would otherwise read as absent after a restart.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Preferences::stringValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    return v.typeId() == QMetaType::QString ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QStringList> Preferences::stringListValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    return v.typeId() == QMetaType::QStringList ? std::optional(v.toStringList()) : std::nullopt;
}

std::optional<QByteArray> Preferences::dataValue(const QString& key) const
{
    const QVariant v = m_backend->value(key);
    return v.typeId() == QMetaType::QByteArray ? std::optional(v.toByteArray()) : std::nullopt;
}

void Preferences::store(const QString& key, const QVariant& value)
{
    const QVariant old = m_backend->value(key);
    // The types are compared as well because QVariant finds an integer 1 and a double 1.0 equal,
    // and the typed getters tell them apart. Setting the same value again causes neither a write
    // nor a signal.
    if (old.typeId() == value.typeId() && old == value)
        return;
    m_backend->setValue(key, value);
    // Emitted after the backend has the value, so a listener that reads the key gets the new one.
    Q_EMIT changed(key);
}

void Preferences::setBool(const QString& key, bool value) { store(key, QVariant(value)); }
void Preferences::setInt(const QString& key, qint64 value) { store(key, QVariant(value)); }
void Preferences::setDouble(const QString& key, double value) { store(key, QVariant(value)); }
void Preferences::setString(const QString& key, const QString& value) { store(key, QVariant(value)); }
void Preferences::setStringList(const QString& key, const QStringList& value) { store(key, QVariant(value)); }
void Preferences::setData(const QString& key, const QByteArray& value) { store(key, QVariant(value)); }

void Preferences::remove(const QString& key)
{
    // Removing an absent key is no change, so nothing is written or emitted.
    if (!m_backend->value(key).isValid())
        return;
    m_backend->remove(key);
    Q_EMIT changed(key);
}

} // namespace zuvex
