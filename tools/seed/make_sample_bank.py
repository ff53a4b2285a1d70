#!/usr/bin/env python3
"""Writes app/assets/seed/sample_bank.sql: the sample question bank shipped as
the seed. Edit the content here and run it again; the SQL is what the build
reads (and what reviewers read).

Usage: tools/seed/make_sample_bank.py > app/assets/seed/sample_bank.sql
"""
import base64
import json

rows = []


def lit(v):
    if v is None:
        return "NULL"
    if isinstance(v, int):
        return str(v)
    return "'" + str(v).replace("'", "''") + "'"


def insert(table, **cols):
    names = ", ".join(cols)
    values = ", ".join(lit(v) for v in cols.values())
    rows.append(f"INSERT INTO {table} ({names}) VALUES ({values});")


def b64(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


# --- subjects, chapters, knowledge points, papers --------------------------------

XM = "11743810783b404e93394ac3513e1a89"

SUBJECTS = [
    ("sub-rs", "中级 软件设计师", 1, 0),
    ("sub-wg", "中级 网络工程师", 2, 0),
    ("sub-jg", "高级 系统架构设计师", 3, 1),
    # The subject the built-in video courses and the study journey are made for.
    (XM, "中级 系统集成项目管理工程师", 4, 0),
]

# subject -> [(chapter id, name, [(child id, name, [knowledge points])])]
CHAPTERS = {
    "sub-rs": [
        ("rs-c1", "计算机组成与体系结构", [
            ("rs-c1-1", "数据表示", ["进制转换", "补码表示"]),
            ("rs-c1-2", "存储系统", ["Cache", "虚拟存储"]),
        ]),
        ("rs-c2", "数据结构与算法", [
            ("rs-c2-1", "线性表", ["栈和队列", "顺序表与链表"]),
            ("rs-c2-2", "树与图", ["二叉树性质", "图的基本概念"]),
        ]),
        ("rs-c3", "软件工程", [
            ("rs-c3-1", "开发模型", ["瀑布模型", "敏捷方法"]),
            ("rs-c3-2", "面向对象设计", ["设计模式", "UML"]),
        ]),
    ],
    "sub-wg": [
        ("wg-c1", "网络体系结构", [
            ("wg-c1-1", "OSI 参考模型", ["分层功能"]),
            ("wg-c1-2", "TCP/IP 协议族", ["传输层协议", "应用层协议"]),
        ]),
        ("wg-c2", "IP 地址与子网", [
            ("wg-c2-1", "子网划分", ["子网掩码", "地址计算"]),
        ]),
    ],
    "sub-jg": [
        ("jg-c1", "软件架构", [
            ("jg-c1-1", "架构风格", ["分层架构", "微服务"]),
            ("jg-c1-2", "质量属性", ["性能与可用性"]),
        ]),
        ("jg-c2", "系统设计", [
            ("jg-c2-1", "数据库设计", ["范式"]),
        ]),
    ],
}

CHAPTERS[XM] = [
    ("xm-c1", "信息技术知识", [
        ("xm-c1-1", "信息化发展", ["信息系统生命周期", "新一代信息技术"]),
    ]),
    ("xm-c2", "项目管理", [
        ("xm-c2-1", "项目进度管理", ["关键路径", "进度压缩"]),
        ("xm-c2-2", "项目成本管理", ["挣值分析"]),
    ]),
]

PAPERS = {
    "sub-rs": [("rs-p2023a", "2023年上半年 软件设计师 上午卷", 2023, 75, 45, 150, 1),
               ("rs-p2023b", "2023年下半年 软件设计师 下午卷", 2023, 75, 45, 150, 2)],
    "sub-wg": [("wg-p2022", "2022年下半年 网络工程师 上午卷", 2022, 75, 45, 150, 1),
               ("wg-p2023", "2023年上半年 网络工程师 上午卷", 2023, 75, 45, 150, 2)],
    "sub-jg": [("jg-p2023", "2023年下半年 系统架构设计师 综合知识", 2023, 75, 45, 150, 1),
               ("jg-p2023e", "2023年下半年 系统架构设计师 论文", 2023, 75, 45, 120, 2)],
    XM: [("xm-p2023a", "2023年上半年 系统集成项目管理工程师 综合知识", 2023, 75, 45, 150, 1),
         ("xm-p2023b", "2023年下半年 系统集成项目管理工程师 综合知识", 2023, 75, 45, 150, 2)],
}

knowledge = {}  # subject -> list of (kp id, kp name, chapter id, chapter name)
for sid, name, order, advanced in SUBJECTS:
    insert("Subject", id=sid, name=name, orderNum=order, enable=1, isAdvanced=advanced)
    kps = knowledge.setdefault(sid, [])
    for ci, (cid, cname, children) in enumerate(CHAPTERS[sid], 1):
        insert("Chapter", id=cid, name=cname, subjectid=sid, bookurl=None, orderNum=ci, pid=None)
        for chi, (chid, chname, points) in enumerate(children, 1):
            insert("Chapter", id=chid, name=chname, subjectid=sid, bookurl=None, orderNum=ci * 10 + chi, pid=cid)
            parent = f"{chid}-k"
            insert("KnowledgePoint", id=parent, name=chname, subjectid=sid, chapterid=chid,
                   orderNum=ci * 10 + chi, pid=None)
            for ki, kname in enumerate(points, 1):
                kid = f"{chid}-k{ki}"
                insert("KnowledgePoint", id=kid, name=kname, subjectid=sid, chapterid=chid,
                       orderNum=(ci * 10 + chi) * 10 + ki, pid=parent)
                kps.append((kid, kname, chid, chname))
    for pid, pname, year, score, pass_score, duration, order in PAPERS[sid]:
        insert("TestPaper", id=pid, name=pname, subjectid=sid, year=year, score=score,
               passScore=pass_score, duration=duration, orderNum=order)


def kp(sid, name):
    for entry in knowledge[sid]:
        if entry[1] == name:
            return entry
    raise KeyError(name)


# --- questions -----------------------------------------------------------------

counter = {"n": 0}


def question(sid, kp_name, title, content, qtype, answer, analysis, paper=None, classified=True,
             encode=False, encipher=True, score=1):
    counter["n"] += 1
    n = counter["n"]
    kid, kname, chid, chname = kp(sid, kp_name) if classified else (None, None, None, None)
    pid, pname = (paper if paper else (None, None))
    if isinstance(content, list):
        content = json.dumps(content, ensure_ascii=False)
    if encode:
        # Only text that decodes to something recognisably not Base64 (here: with
        # Chinese characters) is stored encoded; pure ASCII could stay ambiguous.
        title = b64(title)
        if content is not None and any(ord(ch) > 127 for ch in content):
            content = b64(content)
    insert("Question",
           id=f"q{n:04d}", title=title, content=content, type=qtype,
           parse=("enc:" + analysis) if encipher else analysis,
           analysis=None, score=score, rightanswer=answer,
           knowledgepointid=kid, knowledgepoint=kname, testpaperid=pid, testpaper=pname,
           chapterid=chid, chapter=chname, subjectid=sid,
           rowVersion=1000 + n, orderNum=n, newest=1 if n % 10 == 0 else 0)


def sub_questions(texts):
    """Case and essay questions: their sub-questions as a JSON list of {content}
    (no option keys, so they give no answer options)."""
    return [{"content": f"<p>{t}</p>"} for t in texts]


def options(*texts):
    return [{"key": chr(ord("A") + i), "content": t} for i, t in enumerate(texts)]


def rotate(correct, wrong, seed):
    """Places the right option at a position that varies with seed; returns (options, key)."""
    pos = seed % 4
    texts = wrong[:pos] + [correct] + wrong[pos:]
    return options(*texts[:4]), chr(ord("A") + pos)


def paper_of(sid, i):
    p = PAPERS[sid][i % 2]
    return (p[0], p[1])


# 软件设计师: number conversion
for i, n in enumerate([5, 9, 12, 18, 25, 31, 37, 44, 50, 63, 77, 86, 99, 100, 127]):
    right = bin(n)[2:]
    wrong = [bin(n + 1)[2:], bin(n - 1)[2:], bin(n ^ 2)[2:] if (n ^ 2) != n + 1 and (n ^ 2) != n - 1 else bin(n + 3)[2:]]
    opts, key = rotate(right, wrong, i)
    question("sub-rs", "进制转换", f"<p>十进制数 {n} 对应的二进制表示是（　）。</p>", opts, 0, key,
             f"{n} 除以 2 取余，自下而上读出余数，得到二进制 {right}。", paper=paper_of("sub-rs", i),
             encode=(i % 4 == 0), encipher=(i % 3 != 0))

# 补码范围
for i, bits in enumerate([4, 8, 12, 16, 32]):
    lo, hi = -(2 ** (bits - 1)), 2 ** (bits - 1) - 1
    right = f"{lo} ～ {hi}"
    wrong = [f"{lo + 1} ～ {hi}", f"0 ～ {2 ** bits - 1}", f"{lo} ～ {hi + 1}"]
    opts, key = rotate(right, wrong, i + 1)
    question("sub-rs", "补码表示", f"<p>{bits} 位二进制补码能表示的整数范围是（　）。</p>", opts, 0, key,
             f"n 位补码的表示范围是 -2^(n-1) 到 2^(n-1)-1，{bits} 位即 {lo} 到 {hi}。",
             paper=paper_of("sub-rs", i))

# 二叉树叶子结点
for i, leaves in enumerate([3, 5, 8, 10, 15, 20, 33, 50, 64, 100]):
    right = str(leaves - 1)
    wrong = [str(leaves), str(leaves + 1), str(2 * leaves)]
    opts, key = rotate(right, wrong, i)
    question("sub-rs", "二叉树性质", f"<p>一棵二叉树中有 {leaves} 个叶子结点，则度为 2 的结点个数为（　）。</p>",
             opts, 0, key, f"对任意二叉树，n0 = n2 + 1，故 n2 = {leaves} - 1 = {right}。",
             paper=paper_of("sub-rs", i + 1), encode=(i % 5 == 2))

# 完全图边数
for i, v in enumerate([4, 5, 6, 7, 8, 10, 12, 15, 20, 25]):
    right = str(v * (v - 1) // 2)
    wrong = [str(v * (v - 1)), str(v * v), str(v * (v - 1) // 2 + v)]
    opts, key = rotate(right, wrong, i + 2)
    question("sub-rs", "图的基本概念", f"<p>具有 {v} 个顶点的无向完全图共有（　）条边。</p>", opts, 0, key,
             f"无向完全图的边数为 n(n-1)/2 = {v}×{v - 1}/2 = {right}。", classified=(i % 5 != 4),
             paper=paper_of("sub-rs", i))

CONCEPTS_RS = [
    ("栈和队列", "栈的特点是（　）。", ["后进先出", "先进先出", "随机存取", "按关键字存取"], "A",
     "栈只允许在一端进行插入和删除，后进入的元素先出来。"),
    ("栈和队列", "队列的特点是（　）。", ["后进先出", "先进先出", "只能在表头插入", "只能在表尾删除"], "B",
     "队列在一端插入、另一端删除，先进入的元素先出来。"),
    ("顺序表与链表", "在单链表中删除一个已知前驱的结点，时间复杂度为（　）。", ["O(1)", "O(n)", "O(log n)", "O(n²)"], "A",
     "已知前驱时只需修改前驱的指针，与表长无关。"),
    ("Cache", "Cache 的主要作用是（　）。", ["扩大主存容量", "提高 CPU 访问主存的速度", "提高外存的速度", "存放操作系统"], "B",
     "Cache 位于 CPU 与主存之间，利用局部性原理弥补速度差异。"),
    ("虚拟存储", "虚拟存储器的理论依据是（　）。", ["程序的局部性原理", "存储器的层次结构", "DMA 方式", "流水线技术"], "A",
     "程序在一段时间内只访问一小部分地址空间，这使得只调入部分程序即可运行。"),
    ("瀑布模型", "瀑布模型最适合（　）的项目。", ["需求明确且稳定", "需求经常变化", "风险很高", "需要快速原型"], "A",
     "瀑布模型按阶段顺序推进，适用于需求清楚且很少变化的项目。"),
    ("敏捷方法", "以下不属于敏捷方法的是（　）。", ["极限编程（XP）", "Scrum", "水晶方法", "瀑布模型"], "D",
     "瀑布模型是传统的重型过程模型，不属于敏捷方法。"),
    ("设计模式", "保证一个类仅有一个实例，并提供一个全局访问点的设计模式是（　）。", ["工厂方法", "单例模式", "观察者模式", "适配器模式"], "B",
     "单例模式（Singleton）保证类只有一个实例。"),
    ("设计模式", "将一个类的接口转换成客户希望的另一个接口的设计模式是（　）。", ["桥接模式", "装饰模式", "适配器模式", "外观模式"], "C",
     "适配器模式使原本接口不兼容的类可以一起工作。"),
    ("UML", "UML 中表示类与类之间“整体-部分”关系且部分不能脱离整体存在的是（　）。", ["依赖", "聚合", "组合", "泛化"], "C",
     "组合是更强的整体-部分关系，部分的生命周期由整体决定。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(CONCEPTS_RS):
    question("sub-rs", kname, f"<p>{title}</p>", options(*texts), 0, key, analysis,
             paper=paper_of("sub-rs", i), encode=(i % 3 == 1), encipher=(i % 2 == 0))

MULTI_RS = [
    ("栈和队列", "以下属于线性结构的有（　）。", ["栈", "队列", "二叉树", "线性表"], "ABD",
     "栈、队列和线性表都是线性结构，二叉树是非线性结构。"),
    ("设计模式", "以下属于创建型设计模式的有（　）。", ["工厂方法", "抽象工厂", "观察者", "单例"], "ABD",
     "观察者模式属于行为型模式，其余三种属于创建型模式。"),
    ("敏捷方法", "敏捷宣言所重视的有（　）。", ["个体和互动", "可工作的软件", "详尽的文档", "响应变化"], "ABD",
     "敏捷宣言重视个体和互动、可工作的软件、客户合作与响应变化。"),
    ("Cache", "影响 Cache 命中率的因素有（　）。", ["Cache 容量", "块大小", "替换算法", "显示器分辨率"], "ABC",
     "容量、块大小、映射方式与替换算法都会影响命中率。"),
    ("UML", "以下属于 UML 行为图的有（　）。", ["用例图", "顺序图", "类图", "活动图"], "ABD",
     "类图是结构图，用例图、顺序图和活动图描述行为。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(MULTI_RS):
    question("sub-rs", kname, f"<p>{title}（多选）</p>", options(*texts), 0, key, analysis,
             paper=paper_of("sub-rs", i), score=2)

def marked_answer(parts, intro=None, strong=False):
    """A reference answer written the way the examination's answer keys are:
    an optional introduction, then one 【问题n】 section per sub-question."""
    out = [f"<p>{intro}</p>"] if intro else []
    for label, text in parts:
        marker = f"【问题{label}】"
        out.append(f"<p><strong>{marker}</strong></p><p>{text}</p>" if strong else f"<p>{marker}{text}</p>")
    return "".join(out)


CASES_RS = [
    ("UML", "阅读下列说明，回答问题1至问题3。某图书馆拟开发借阅管理系统，读者可以查询、借阅和归还图书，管理员负责图书入库与读者管理。",
     ["【问题1】请给出系统中的参与者。", "【问题2】“借阅图书”用例与“验证读者身份”用例之间是什么关系？", "【问题3】请给出“图书”类的主要属性。"],
     "问题1：读者、管理员。问题2：包含（include）关系。问题3：书号、书名、作者、出版社、状态等。",
     marked_answer([("1", "参与者为读者和管理员。"),
                    ("2", "包含（include）关系：借阅图书时必须先验证读者身份。"),
                    ("3", "书号（ISBN）、书名、作者、出版社、馆藏状态。")],
                   intro="本题考查用例建模与类的识别，答出要点即可得分。", strong=True)),
    ("二叉树性质", "阅读下列说明和 C 代码，回答问题1至问题2。函数 depth 计算二叉树的深度，空树深度为 0。",
     ["【问题1】补充递归终止条件。", "【问题2】给出函数的时间复杂度。"],
     "问题1：if (root == NULL) return 0; 问题2：O(n)，每个结点访问一次。",
     marked_answer([("1", "if (root == NULL) return 0;"), ("2", "O(n)，每个结点恰好访问一次。")])),
    ("瀑布模型", "阅读下列说明，回答问题1至问题2。某公司采用瀑布模型开发项目，在测试阶段发现大量需求理解错误。",
     ["【问题1】分析出现该问题的原因。", "【问题2】提出改进建议。", "【问题2.1】说明原型法的适用场合。"],
     "问题1：需求阶段沟通不足，瀑布模型后期才能发现需求错误。问题2：采用原型或迭代方法尽早验证需求。",
     marked_answer([("1", "需求阶段与用户沟通不足；瀑布模型各阶段顺序进行，需求错误要到测试阶段才暴露。"),
                    ("2", "采用原型法或迭代式开发，尽早让用户确认需求；加强需求评审。"),
                    ("2.1", "需求不明确、用户难以一次说清需求的项目。")])),
]
for i, (kname, intro, subs, answer, analysis) in enumerate(CASES_RS):
    content = sub_questions(subs)
    question("sub-rs", kname, f"<p>{intro}</p>", content, 1, answer, analysis,
             paper=("rs-p2023b", PAPERS["sub-rs"][1][1]), encode=(i == 1), score=15)

# 网络工程师: subnet hosts
for i, k in enumerate([20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30]):
    right = str(2 ** (32 - k) - 2)
    wrong = [str(2 ** (32 - k)), str(2 ** (32 - k) - 1), str(2 ** (31 - k))]
    opts, key = rotate(right, wrong, i)
    question("sub-wg", "地址计算", f"<p>前缀长度为 /{k} 的 IPv4 子网中，可分配给主机的地址数为（　）。</p>",
             opts, 0, key, f"主机位为 {32 - k} 位，去掉网络地址和广播地址，共 2^{32 - k} - 2 = {right} 个。",
             paper=paper_of("sub-wg", i), encode=(i % 4 == 3), encipher=(i % 3 != 1))

MASKS = [(24, "255.255.255.0"), (25, "255.255.255.128"), (26, "255.255.255.192"), (27, "255.255.255.224"),
         (28, "255.255.255.240"), (20, "255.255.240.0"), (16, "255.255.0.0"), (22, "255.255.252.0")]
for i, (k, mask) in enumerate(MASKS):
    wrong = [m for kk, m in MASKS if kk != k][:3]
    opts, key = rotate(mask, wrong, i + 1)
    question("sub-wg", "子网掩码", f"<p>前缀 /{k} 对应的点分十进制子网掩码是（　）。</p>", opts, 0, key,
             f"前 {k} 位为 1，其余为 0，即 {mask}。", paper=paper_of("sub-wg", i), classified=(i % 4 != 3))

PORTS = [("HTTP", "80"), ("HTTPS", "443"), ("SMTP", "25"), ("DNS", "53"), ("FTP 控制连接", "21"),
         ("Telnet", "23"), ("SSH", "22"), ("POP3", "110")]
for i, (proto, port) in enumerate(PORTS):
    wrong = [p for _, p in PORTS if p != port][i % 3:i % 3 + 3]
    opts, key = rotate(port, wrong, i)
    question("sub-wg", "应用层协议", f"<p>{proto} 默认使用的端口号是（　）。</p>", opts, 0, key,
             f"{proto} 的熟知端口是 {port}。", paper=paper_of("sub-wg", i + 1), encode=(i % 3 == 0))

CONCEPTS_WG = [
    ("分层功能", "OSI 参考模型中负责路由选择的是（　）。", ["数据链路层", "网络层", "传输层", "会话层"], "B",
     "网络层负责分组的路由选择与转发。"),
    ("分层功能", "OSI 参考模型中负责端到端可靠传输的是（　）。", ["物理层", "网络层", "传输层", "表示层"], "C",
     "传输层提供端到端的通信服务。"),
    ("传输层协议", "以下关于 UDP 的叙述中，正确的是（　）。", ["面向连接", "提供可靠交付", "首部开销小", "有拥塞控制"], "C",
     "UDP 无连接、尽最大努力交付，首部只有 8 字节。"),
    ("传输层协议", "TCP 建立连接需要（　）次握手。", ["一", "二", "三", "四"], "C",
     "TCP 使用三次握手建立连接。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(CONCEPTS_WG):
    question("sub-wg", kname, f"<p>{title}</p>", options(*texts), 0, key, analysis, paper=paper_of("sub-wg", i))

MULTI_WG = [
    ("传输层协议", "以下使用 TCP 作为传输层协议的有（　）。", ["HTTP", "SMTP", "DNS 查询（常规）", "FTP"], "ABD",
     "常规 DNS 查询使用 UDP，其余使用 TCP。"),
    ("分层功能", "以下设备工作在网络层及以上的有（　）。", ["路由器", "三层交换机", "集线器", "网关"], "ABD",
     "集线器工作在物理层。"),
    ("子网掩码", "以下属于私有 IPv4 地址的有（　）。", ["10.1.1.1", "172.16.5.4", "192.168.0.8", "8.8.8.8"], "ABC",
     "10/8、172.16/12、192.168/16 为私有地址段。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(MULTI_WG):
    question("sub-wg", kname, f"<p>{title}（多选）</p>", options(*texts), 0, key, analysis,
             paper=paper_of("sub-wg", i), score=2)

CASES_WG = [
    ("子网掩码", "阅读以下说明，回答问题1至问题2。某公司申请到地址块 192.168.10.0/24，需要划分给 4 个部门，每个部门不超过 50 台主机。",
     ["【问题1】给出子网掩码。", "【问题2】写出第二个子网的可用地址范围。"],
     "问题1：255.255.255.192。问题2：192.168.10.65 ～ 192.168.10.126。",
     marked_answer([("1", "255.255.255.192（/26），每个子网 62 个可用地址。"),
                    ("2", "192.168.10.65 ～ 192.168.10.126。")], intro="参考答案：")),
    ("应用层协议", "阅读以下说明，回答问题1至问题2。某企业内网用户无法通过域名访问外部网站，但可以通过 IP 地址访问。",
     ["【问题1】最可能的故障原因是什么？", "【问题2】给出排查命令。"],
     "问题1：DNS 服务器设置错误或不可达。问题2：nslookup、ping DNS 服务器地址。",
     marked_answer([("1", "客户机的 DNS 服务器设置错误，或 DNS 服务器不可达。"),
                    ("2", "nslookup 检查域名解析；ping DNS 服务器地址检查连通性；ipconfig /all 查看 DNS 设置。")],
                   strong=True)),
]
for i, (kname, intro, subs, answer, analysis) in enumerate(CASES_WG):
    content = sub_questions(subs)
    question("sub-wg", kname, f"<p>{intro}</p>", content, 1, answer, analysis,
             paper=("wg-p2023", PAPERS["sub-wg"][1][1]), score=15)

# 系统架构设计师
CONCEPTS_JG = [
    ("分层架构", "在分层架构中，每一层通常（　）。", ["只依赖其下层提供的服务", "可以依赖任意层", "必须依赖上层", "不能与其他层通信"], "A",
     "严格分层时每层只使用其直接下层的服务。"),
    ("微服务", "微服务架构的主要特点不包括（　）。", ["服务独立部署", "按业务能力划分", "共享同一个数据库模式", "轻量级通信"], "C",
     "微服务强调每个服务拥有自己的数据。"),
    ("性能与可用性", "提高系统可用性最常用的策略是（　）。", ["冗余", "压缩", "加密", "缓存失效"], "A",
     "通过冗余与故障转移避免单点故障。"),
    ("范式", "消除了非主属性对码的部分函数依赖的关系模式至少属于（　）。", ["1NF", "2NF", "3NF", "BCNF"], "B",
     "2NF 要求非主属性完全函数依赖于码。"),
    ("范式", "消除了非主属性对码的传递函数依赖的关系模式至少属于（　）。", ["1NF", "2NF", "3NF", "4NF"], "C",
     "3NF 在 2NF 基础上消除传递依赖。"),
    ("性能与可用性", "系统每年停机时间不超过约 5.26 分钟，其可用性约为（　）。", ["99%", "99.9%", "99.99%", "99.999%"], "D",
     "一年约 525960 分钟，0.001% 约为 5.26 分钟。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(CONCEPTS_JG):
    question("sub-jg", kname, f"<p>{title}</p>", options(*texts), 0, key, analysis,
             paper=("jg-p2023", PAPERS["sub-jg"][0][1]), encode=(i % 2 == 0), encipher=(i % 3 != 2))

for i, (n, right) in enumerate([(2, "4"), (3, "8"), (4, "16"), (5, "32"), (6, "64")]):
    opts, key = rotate(right, [str(n * 2 + 1), str(n * n + 1), str(2 ** n + 2)], i)
    question("sub-jg", "范式", f"<p>一个含有 {n} 个属性的关系模式，其属性子集（含空集）共有（　）个。</p>", opts, 0, key,
             f"n 个元素的集合共有 2^n 个子集，即 {right} 个。", classified=(i % 2 == 0))

MULTI_JG = [
    ("性能与可用性", "以下属于软件质量属性的有（　）。", ["性能", "可用性", "安全性", "代码行数"], "ABC",
     "代码行数是规模度量而不是质量属性。"),
    ("微服务", "微服务架构常用的基础设施有（　）。", ["服务注册与发现", "API 网关", "配置中心", "单体数据库触发器"], "ABC",
     "注册发现、网关与配置中心是微服务常见基础设施。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(MULTI_JG):
    question("sub-jg", kname, f"<p>{title}（多选）</p>", options(*texts), 0, key, analysis, score=2)

CASES_JG = [
    ("微服务", "阅读以下关于系统架构的叙述，回答问题1至问题2。某电商平台原为单体架构，随着业务增长，发布周期长、故障影响范围大。",
     ["【问题1】说明迁移到微服务架构的主要收益。", "【问题2】指出迁移中需要解决的两个关键问题。"],
     "问题1：独立部署、故障隔离、按需扩展。问题2：数据一致性（如分布式事务）、服务治理与监控。",
     marked_answer([("1", "各服务可独立开发与部署，缩短发布周期；故障被隔离在单个服务内；可按服务分别扩展。"),
                    ("2", "跨服务的数据一致性（如采用最终一致性、分布式事务）；服务注册发现、链路追踪与监控等服务治理。")],
                   intro="以下为评分要点，意思相近即可。")),
    ("分层架构", "阅读以下说明，回答问题1至问题2。某管理系统采用表示层、业务层、数据访问层三层架构。",
     ["【问题1】说明各层职责。", "【问题2】说明分层架构的优缺点。"],
     "问题1：表示层负责交互，业务层负责业务规则，数据访问层负责持久化。问题2：优点是关注点分离、易维护；缺点是性能开销与层间冗余。",
     marked_answer([("1", "表示层负责与用户交互；业务层实现业务规则；数据访问层负责数据的持久化与访问。"),
                    ("2", "优点：关注点分离，易于维护和替换某一层；缺点：调用链变长带来性能开销，简单功能也要穿过各层。")])),
]
for kname, intro, subs, answer, analysis in CASES_JG:
    content = sub_questions(subs)
    question("sub-jg", kname, f"<p>{intro}</p>", content, 1, answer, analysis,
             paper=("jg-p2023", PAPERS["sub-jg"][0][1]), score=25)

ESSAYS_JG = [
    "论软件架构风格的选择与应用",
    "论微服务架构在企业系统中的应用",
    "论系统可用性设计",
    "论数据库设计中的反规范化",
]
for i, topic in enumerate(ESSAYS_JG):
    # One essay, one answer: the three aspects are parts of a single text.
    body = [{"content": f"<p>请围绕“{topic}”论题，依次从以下三个方面进行论述：</p>"
                        "<p>1. 概要叙述你参与管理和开发的软件项目以及你在其中所担任的主要工作。</p>"
                        "<p>2. 结合项目说明相关技术的主要内容。</p>"
                        "<p>3. 详细阐述你在项目中的具体做法及实际效果。</p>"}]
    question("sub-jg", "分层架构" if i % 2 == 0 else "性能与可用性", f"<p>{topic}</p>", body, 2,
             "", "论文写作要点：项目背景真实具体，技术论述与实践结合，突出个人贡献与效果评价。",
             paper=("jg-p2023e", PAPERS["sub-jg"][1][1]), classified=(i != 3), encode=(i == 1), score=75)

# 网络工程师: address classes
CLASSES = ["A 类", "B 类", "C 类", "D 类"]
for i, addr in enumerate(["10.20.30.40", "126.1.1.1", "130.5.6.7", "172.31.0.9", "191.255.1.1",
                          "192.0.2.10", "200.100.50.25", "224.0.0.5"]):
    first = int(addr.split(".")[0])
    right = CLASSES[0 if first < 128 else 1 if first < 192 else 2 if first < 224 else 3]
    question("sub-wg", "地址计算", f"<p>按照有类编址，IP 地址 {addr} 属于（　）。</p>", options(*CLASSES), 0,
             chr(ord("A") + CLASSES.index(right)),
             f"首字节为 {first}，A 类 0～127，B 类 128～191，C 类 192～223，D 类 224～239，故属于{right}地址。",
             paper=paper_of("sub-wg", i), encode=(i % 4 == 1))

# 系统架构设计师: availability from MTBF and MTTR
for i, (mtbf, mttr) in enumerate([(99, 1), (999, 1), (199, 1), (495, 5), (950, 50)]):
    value = mtbf / (mtbf + mttr) * 100
    right = f"{value:g}%"
    wrong = [f"{mttr / (mtbf + mttr) * 100:g}%", f"{mtbf / (mtbf + 2 * mttr) * 100:.2f}%", f"{min(99.999, value + 0.5):g}%"]
    opts, key = rotate(right, wrong, i)
    question("sub-jg", "性能与可用性", f"<p>某系统的平均无故障时间为 {mtbf} 小时，平均修复时间为 {mttr} 小时，其可用性为（　）。</p>",
             opts, 0, key, f"可用性 = MTBF / (MTBF + MTTR) = {mtbf} / {mtbf + mttr} = {right}。",
             paper=("jg-p2023", PAPERS["sub-jg"][0][1]), encipher=(i % 2 == 0))

# 系统集成项目管理工程师: a few questions, added last so the other ids stay put
CONCEPTS_XM = [
    ("信息系统生命周期", "信息系统生命周期中，系统分析阶段的主要任务是（　）。",
     ["编写程序代码", "提出系统的逻辑模型", "进行系统测试", "制定物理实施方案"], "B",
     "系统分析阶段回答“做什么”，产出系统的逻辑模型。"),
    ("新一代信息技术", "以下不属于新一代信息技术的是（　）。", ["物联网", "云计算", "大数据", "软盘存储"], "D",
     "物联网、云计算、大数据都属于新一代信息技术。"),
    ("关键路径", "关于关键路径，以下叙述正确的是（　）。",
     ["关键路径上活动的总浮动时间最大", "项目中只能有一条关键路径", "关键路径决定项目的最短工期", "关键路径不会改变"], "C",
     "关键路径是项目中最长的路径，决定了项目的最短完成时间。"),
    ("进度压缩", "通过增加资源来压缩进度的方法称为（　）。", ["快速跟进", "赶工", "资源平衡", "资源平滑"], "B",
     "赶工以增加成本为代价压缩进度；快速跟进是把顺序活动改为并行。"),
    ("挣值分析", "某活动 PV=100，EV=80，AC=90，则进度偏差 SV 为（　）。", ["-20", "-10", "10", "20"], "A",
     "SV = EV - PV = 80 - 100 = -20，进度落后。"),
]
for i, (kname, title, texts, key, analysis) in enumerate(CONCEPTS_XM):
    question(XM, kname, f"<p>{title}</p>", options(*texts), 0, key, analysis, paper=paper_of(XM, i))

print("-- Sample question bank written for this project. Generated by")
print("-- tools/seed/make_sample_bank.py; edit that script, not this file.")
print("BEGIN;")
for r in rows:
    print(r)
print("COMMIT;")
