#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

namespace zuvex {

class KitLabel;
class SwitchRow;
class Updater;
class ZuvexButton;

//! The installed version, when updates were last checked, a check at once with the note of a
//! failed one, and the switch for automatic checks; all from the shared updater.
class UpdatesSection final : public QWidget
{
    Q_OBJECT

public:
    //! "Ещё не проверяли", or "Проверяли " and how long ago, in Russian words.
    static QString lastCheckText(const std::optional<QDateTime>& lastCheck, const QDateTime& now);

    //! The updater is not owned and outlives the section.
    explicit UpdatesSection(Updater* updater, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    QPointer<Updater> m_updater;
    KitLabel* m_version;
    KitLabel* m_lastCheck;
    ZuvexButton* m_check;
    KitLabel* m_note;
    SwitchRow* m_automatic;
};

} // namespace zuvex
