#pragma once

#include <string>
#include <string_view>

// The texts the window and the page show after an action, in UTF-8, and how an error's text reads.
namespace pelmora::notices {

inline constexpr char kCaption[] = "提示信息";
inline constexpr char kBoxCopied[] = "搜索框生成并提取成功！";
inline constexpr char kCombinedCopied[] = "搜索框与自定义代码结合生成并提取完毕！";
inline constexpr char kPreviewFirst[] = "请先点击“调试效果”生成搜索框，再提取代码。";
inline constexpr char kSaveChanges[] = "设置已修改，是否保存？";
inline constexpr char kPickColorDescription[] = "双击或按 Enter、F4 键选择颜色";

// An error's text as it is shown: a "." is added when the last byte sorts after ".".
inline std::string errorSentence(std::string_view message) {
    std::string text(message);
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') text += '.';
    return text;
}

}  // namespace pelmora::notices
