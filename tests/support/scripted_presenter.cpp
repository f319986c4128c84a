#include "support/scripted_presenter.h"

#include "platform/beep.h"

ScriptedPresenter::ScriptedPresenter() {
    m_previousPresenter = platform::SetMessagePresenter(this);
    m_previousBeep = platform::SetBeepHandler([this] { ++m_beeps; });
}

ScriptedPresenter::~ScriptedPresenter() {
    platform::SetMessagePresenter(m_previousPresenter);
    platform::SetBeepHandler(m_previousBeep);
}

int ScriptedPresenter::Present(const platform::MessageRequest& request) {
    m_requests.push_back(request);
    if (!m_actions.empty()) {
        auto action = std::move(m_actions.front());
        m_actions.pop_front();
        action();
    }
    if (request.buttons == platform::MessageButtons::Ok)
        return platform::IDOK;
    if (m_answers.empty())
        return platform::IDNO;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QStringList ScriptedPresenter::texts() const {
    QStringList result;
    for (const auto& request : m_requests)
        result << request.text;
    return result;
}

void ScriptedPresenter::clear() {
    m_requests.clear();
    m_answers.clear();
    m_actions.clear();
    m_beeps = 0;
}
