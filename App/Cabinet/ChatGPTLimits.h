#pragma once

#include "ZuvexCore/Cabinet/SpendReport.h"

#include <QWidget>

namespace zuvex {

//! The ChatGPT subscription's windows under one heading, one bar each in the console's order.
class ChatGPTLimits final : public QWidget
{
    Q_OBJECT

public:
    ChatGPTLimits(ChatGPTUsage usage, QString heading, QWidget* parent = nullptr);

    //! The heading, with " · " and the plan when the usage names one (an empty one too).
    static QString headingText(const ChatGPTUsage& usage, const QString& heading);
};

} // namespace zuvex
