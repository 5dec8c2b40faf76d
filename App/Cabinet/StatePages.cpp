/*
 * Pages other than the chosen one get the Ignored policy, so the stack's size hint no longer
 * counts their own hints.
 */
#include "App/Cabinet/StatePages.h"

#include <QStackedWidget>

namespace zuvex {

void showStatePage(QStackedWidget* stack, int page)
{
    for (int i = 0; i < stack->count(); ++i) {
        const QSizePolicy::Policy policy = i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        stack->widget(i)->setSizePolicy(policy, policy);
    }
    stack->setCurrentIndex(page);
    stack->updateGeometry();
}

} // namespace zuvex
