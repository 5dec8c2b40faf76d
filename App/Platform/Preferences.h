#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace zuvex {

//! Where preference values live: the user's settings file, or memory in tests.
class PreferencesBackend
{
public:
    virtual ~PreferencesBackend() = default;
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

//! The user's preferences under the "zuvex." keys. Reads are typed: a value stored with another
//! type reads as absent, so every caller falls back to its own default.
class Preferences final : public QObject
{
    Q_OBJECT

public:
    explicit Preferences(std::unique_ptr<PreferencesBackend> backend, QObject* parent = nullptr);
    ~Preferences() override;

    //! The process's preferences, kept in the user's configuration folder.
    static Preferences* shared();
    //! Preferences kept only in memory.
    static std::unique_ptr<Preferences> inMemory();

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<qint64> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    bool contains(const QString& key) const { return m_backend->value(key).isValid(); }

Q_SIGNALS:
    //! A key's stored value changed (set to a different value, or removed).
    void changed(const QString& key);

private:
    void store(const QString& key, const QVariant& value);

    std::unique_ptr<PreferencesBackend> m_backend;
};

//! A backend over a JSON file that keeps the type of every value (bytes as {"$bytes": base64}).
//! The file is read once; changes are written together after the current event (and when the
//! backend goes or the application quits), readable by the user only, since it holds drafts.
//! A file that cannot be read is kept aside as "<file>.bad" and the values start empty; a write
//! that fails leaves the previous file whole, and the values stay in memory until a later
//! write succeeds. Both are logged.
class SettingsFileBackend final : public PreferencesBackend
{
public:
    explicit SettingsFileBackend(const QString& filePath);
    ~SettingsFileBackend() override;
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    //! Writes a waiting change now; false when it could not be written (it waits on).
    bool flush();
    //! A change has not reached the file yet.
    bool hasUnwritten() const { return m_unwritten; }

private:
    void read();
    void changed();

    QString m_path;
    QMap<QString, QVariant> m_values;
    bool m_unwritten = false;
    bool m_writeQueued = false;
    bool m_failing = false;
    //! The file could not be read nor kept aside: writing would lose it, so nothing is written.
    bool m_keepOff = false;
    //! Runs the queued write and the write at quit; goes with the backend.
    std::unique_ptr<QObject> m_context;
};

} // namespace zuvex
