/*
 * Turns an answer's text into runs and those into rich text, using the two colours the caller
 * passes.
 */
#include "features/assistant/presentation/assistant_markdown_format.h"

#include "features/assistant/domain/assistant_markdown.h"

namespace korvel {

QString AssistantMarkdownFormat::html(const QString& text, const QString& boldColor, const QString& codeBackground) const
{
    return assistantMarkdownHtml(parseAssistantMarkdown(text), {boldColor, codeBackground});
}

} // namespace korvel
