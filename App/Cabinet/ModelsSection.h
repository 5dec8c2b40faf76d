#pragma once

#include "App/State/ModelsState.h"

#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace zuvex {

class BusySpinner;
class KitLabel;
class RelayStore;
class SecretField;
class ZuvexButton;

//! The cabinet section of the outside AI models: the ChatGPT subscription's windows, what each
//! provider cost, and the keys the console holds. Keys only ever go to the console: typed masked,
//! never read back or shown, and cleared once saved.
class ModelsSection final : public QWidget
{
    Q_OBJECT

public:
    //! Google AI Studio's page where Gemini keys are made, and the OpenAI platform's usage page.
    static const QString googlePage;
    static const QString openaiPage;

    explicit ModelsSection(RelayStore* store, QWidget* parent = nullptr);

    ModelsState& state() const { return *m_state; }
    bool loading() const { return m_state->loading(); }

private:
    void refresh();
    void rebuildSpend();

    ModelsState* m_state;

    BusySpinner* m_busy;
    QWidget* m_content;
    QWidget* m_chatgpt;
    QVBoxLayout* m_spendRows;
    KitLabel* m_geminiCaption;
    SecretField* m_gemini;
    QWidget* m_openaiBox;
    SecretField* m_openai;
    ZuvexButton* m_saveButton;
    KitLabel* m_savedLine;
    KitLabel* m_failureLine;
};

} // namespace zuvex
