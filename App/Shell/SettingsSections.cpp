/*
 * Gives the settings window a factory for each section it can show, so the window needs no
 * knowledge of the concrete section classes. A factory takes the parent widget and returns a new
 * section built from the pointers in the shell context. Registering makes no section: the lambdas
 * are only stored here and build when called.
 */
#include "App/Shell/SettingsSections.h"

#include "App/Cabinet/ActivitySection.h"
#include "App/Cabinet/AnalyticsSection.h"
#include "App/Cabinet/AssistantSection.h"
#include "App/Cabinet/BillingSection.h"
#include "App/Cabinet/FilesSection.h"
#include "App/Cabinet/GenerationsSection.h"
#include "App/Cabinet/GithubSection.h"
#include "App/Cabinet/GuideSection.h"
#include "App/Cabinet/ModelsSection.h"
#include "App/Cabinet/PagesSection.h"
#include "App/Cabinet/SchedulesSection.h"
#include "App/Cabinet/SearchSection.h"
#include "App/Settings/AppearanceSection.h"
#include "App/Settings/NotificationsSection.h"
#include "App/Settings/SecuritySection.h"
#include "App/Settings/SettingsWindow.h"
#include "App/Settings/UpdatesSection.h"
#include "App/Shell/ShellContext.h"
#include "App/State/Notifier.h"

namespace zuvex {

void registerSettingsSections(SettingsWindow& window, const ShellContext& context)
{
    using Section = SettingsWindow::Section;
    // Settled once, before the factories: the context's own notifier wins, and the shared one
    // steps in when it is null.
    Notifier* notifier = context.notifier ? context.notifier : Notifier::shared();

    // The context is captured by value because the factory outlives this call; a reference could
    // dangle. Only pointers are copied, so the objects behind them must live as long as the
    // factories may run.
    window.setFactory(Section::look, [context](QWidget* parent) { return new AppearanceSection(context.preferences, parent); });
    window.setFactory(Section::security,
                      [context](QWidget* parent) { return new SecuritySection(context.store, context.workspace, parent); });
    // The notifier is captured beside the context because `context.notifier` may still be null in
    // the copy.
    window.setFactory(Section::notify, [context, notifier](QWidget* parent) {
        return new NotificationsSection(context.store, notifier, context.preferences, parent);
    });
    window.setFactory(Section::guide,
                      [](QWidget* parent) { return new GuideSection(SettingsWindow::guideSteps(), parent); });
    window.setFactory(Section::files, [context](QWidget* parent) { return new FilesSection(context.store, parent); });
    window.setFactory(Section::velmira, [context](QWidget* parent) { return new AssistantSection(context.store, parent); });
    window.setFactory(Section::live, [context](QWidget* parent) {
        return new ActivitySection(context.store, context.workspace, parent);
    });
    window.setFactory(Section::plans, [context](QWidget* parent) { return new SchedulesSection(context.store, parent); });
    window.setFactory(Section::gen, [context](QWidget* parent) { return new GenerationsSection(context.store, parent); });
    window.setFactory(Section::pages, [context](QWidget* parent) { return new PagesSection(context.store, parent); });
    // A hit opens its chat as a tab of the main window.
    window.setFactory(Section::search, [context](QWidget* parent) {
        return new SearchSection(context.store, openHitAsTab(context.workspace, context.store), context.clock, parent);
    });
    // With a null updater no factory is set for this section, so the lambda can rely on its
    // pointer being non-null at registration.
    if (Updater* updater = context.updater)
        window.setFactory(Section::updates, [updater](QWidget* parent) { return new UpdatesSection(updater, parent); });
    // `plan` is billing, while `plans` above is schedules; both take the same arguments, so a
    // mix-up would still compile.
    window.setFactory(Section::plan, [context](QWidget* parent) { return new BillingSection(context.store, parent); });
    window.setFactory(Section::spend, [context](QWidget* parent) { return new AnalyticsSection(context.store, parent); });
    window.setFactory(Section::keys, [context](QWidget* parent) { return new ModelsSection(context.store, parent); });
    window.setFactory(Section::github, [context](QWidget* parent) { return new GithubSection(context.store, parent); });
}

} // namespace zuvex
