#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

namespace zuvex {

class Updater;

//! The windows of an update check: a newer version with the way to its download page, and for a
//! check the owner started, that there is nothing newer or that the feed could not be read.
class UpdateAlerts final : public QObject
{
    Q_OBJECT

public:
    //! The updater is not owned and outlives the alerts.
    explicit UpdateAlerts(Updater* updater, QObject* parent = nullptr);
    ~UpdateAlerts() override;

    //! The window shown now, if any.
    QMessageBox* shown() const { return m_shown; }

private:
    QMessageBox* show(const QString& title, const QString& text);

    QPointer<QMessageBox> m_shown;
};

} // namespace zuvex
