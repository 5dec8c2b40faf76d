#pragma once

#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

namespace zuvex {

class Notifier;
class Preferences;
class RelayStore;
class SwitchRow;
class ToggleRow;

//! Which desktop notifications go out: a switch per kind and per project, quiet hours with the
//! exception for the agent's questions, and a test notification. Everything is a preference
//! under "zuvex.notify.", written at once; the notifier reads them before each post.
class NotificationsSection final : public QWidget
{
    Q_OBJECT

public:
    struct KindRow
    {
        QString title;
        QString note;
    };
    //! The row of each notifier kind, in the notifier's order.
    static KindRow kindRow(int kindIndex);
    //! An hour of the pickers: "07:00".
    static QString hourText(int hour);

    //! None of the arguments is owned; all outlive the section.
    NotificationsSection(RelayStore* store, Notifier* notifier, Preferences* preferences, QWidget* parent = nullptr);
    ~NotificationsSection() override;

    bool systemAllows() const { return m_systemAllows; }
    const QSet<QString>& muted() const { return m_muted; }
    //! The switch of a shown project.
    SwitchRow* projectRow(const QString& projectId) const { return m_projectRows.value(projectId); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildKinds();
    QWidget* buildQuietHours();
    QWidget* buildTestRow();
    void rebuildProjects();
    void readMuted();
    void syncQuiet();
    void askSystem();

    RelayStore* m_store;
    Notifier* m_notifier;
    Preferences* m_preferences;
    bool m_systemAllows = true;
    bool m_asked = false;
    QSet<QString> m_muted;

    QWidget* m_hint;
    QWidget* m_projects;
    QHash<QString, SwitchRow*> m_projectRows;
    SwitchRow* m_quiet;
    QWidget* m_quietDetails;
    QComboBox* m_from;
    QComboBox* m_to;
    SwitchRow* m_wake;
};

} // namespace zuvex
