#pragma once
// One scrolling comment: a room message and whether it is the streamer's or the viewer's own line.
#include "chat/SocketMessageVO.h"
#include "service/BaseModel.h"

#include <memory>

class QBDanmuVO : public BaseModel {
public:
    explicit QBDanmuVO(std::shared_ptr<SocketMessageVO> message = nullptr) : messageVO(std::move(message)) {}
    static std::shared_ptr<QBDanmuVO> initWithBaseVO(std::shared_ptr<SocketMessageVO> message) {
        return std::make_shared<QBDanmuVO>(std::move(message));
    }

    std::shared_ptr<SocketMessageVO> messageVO;
    bool isAnthor = false;
    bool isMyself = false;

    void setIsAnthor(bool b) { isAnthor = b; }
    void setIsMyself(bool b) { isMyself = b; }
};
