#include "App/Platform/Preferences.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>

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

// QSettings' own formats on Linux turn every value into text; this one keeps JSON's types, and
// bytes as {"$bytes": base64}.
const auto kBytesTag = "$bytes"_L1;

QVariant fromJson(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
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
        return allStrings ? QVariant(strings) : QVariant(list);
    }
    case QJsonValue::Object: {
        const QJsonObject o = v.toObject();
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

bool readJson(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray text = device.readAll();
    if (text.trimmed().isEmpty())
        return true;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it)
        o.insert(it.key(), toJson(it.value()));
    return device.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(u"json"_s, readJson, writeJson);
    return format;
}

} // namespace

SettingsFileBackend::SettingsFileBackend(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, jsonFormat()))
{
}

SettingsFileBackend::~SettingsFileBackend() = default;

QVariant SettingsFileBackend::value(const QString& key) const
{
    return m_settings->value(key);
}

void SettingsFileBackend::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
}

void SettingsFileBackend::remove(const QString& key)
{
    m_settings->remove(key);
}

Preferences::Preferences(std::unique_ptr<PreferencesBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
}

Preferences::~Preferences() = default;

Preferences* Preferences::shared()
{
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
    if (old.typeId() == value.typeId() && old == value)
        return;
    m_backend->setValue(key, value);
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
    if (!m_backend->value(key).isValid())
        return;
    m_backend->remove(key);
    Q_EMIT changed(key);
}

} // namespace zuvex
