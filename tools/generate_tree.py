#!/usr/bin/env python3
"""Generate a realistic family-tree export (a tomilrecord document in windows-1251).

The tree is a set of families followed through generations: couples with children,
children who marry in-laws or members of other families, widowers who marry again.
Every person references its parents and spouses, every spouse reference lists the
children of that marriage, and a few references name persons who were deleted from
the tree. Some persons carry pictures as Base64 text beside a `file` element.

The persons are planned in memory (under a kilobyte each), in blocks of at most
100,000 persons; the document, and above all the pictures, are written as they are
made, so a tree of a million persons, or of tens of thousands with hundreds of megabytes
of pictures, needs little memory. A tree larger than one block is a set of blocks, each
its own families (ids and coordinates go on from one block to the next); a tree of one
block is the same whatever the block size.

With --blowup MB it writes a blow-up tree instead: a person `a` who references a person
`big` (about 1 MB of text) MB times as father, mother and spouse in turn, so that the
person document of `a` is about MB megabytes from a source of about 1 MB.

With --colliding-ids the ids are texts of printable ASCII made to collide for the C++ standard
library's string hash (libstdc++), as ids or as the names of their person documents, instead of
numbers: a converter that finds ids again through that hash takes time quadratic in the
persons on such a tree.

Standard library only. The same options and seed always give the same bytes.
"""

import argparse
import base64
import random
import sys
import time

CURRENT_YEAR = 2024
EXPORT_DATE_BASE = (2024, 3, 1)
PERSON_ELEMENT = "p"
INDENT = "  "
BLOCK_PERSONS = 100_000  # persons planned at once

# --------------------------------------------------------------------------------------
# Names and places
# --------------------------------------------------------------------------------------

# (name, patronymic of a son, patronymic of a daughter, first year of use, last year of use)
MALE_NAMES = [
    ("Иван", "Иванович", "Ивановна", 1800, 2024),
    ("Пётр", "Петрович", "Петровна", 1800, 2024),
    ("Николай", "Николаевич", "Николаевна", 1800, 2000),
    ("Алексей", "Алексеевич", "Алексеевна", 1800, 2024),
    ("Михаил", "Михайлович", "Михайловна", 1800, 2024),
    ("Василий", "Васильевич", "Васильевна", 1800, 1960),
    ("Фёдор", "Фёдорович", "Фёдоровна", 1800, 2024),
    ("Григорий", "Григорьевич", "Григорьевна", 1800, 1950),
    ("Семён", "Семёнович", "Семёновна", 1800, 1940),
    ("Степан", "Степанович", "Степановна", 1800, 2024),
    ("Андрей", "Андреевич", "Андреевна", 1800, 2024),
    ("Дмитрий", "Дмитриевич", "Дмитриевна", 1800, 2024),
    ("Яков", "Яковлевич", "Яковлевна", 1800, 1930),
    ("Илья", "Ильич", "Ильинична", 1800, 2024),
    ("Кузьма", "Кузьмич", "Кузьминична", 1800, 1920),
    ("Никита", "Никитич", "Никитична", 1800, 2024),
    ("Тимофей", "Тимофеевич", "Тимофеевна", 1800, 2024),
    ("Егор", "Егорович", "Егоровна", 1800, 2024),
    ("Матвей", "Матвеевич", "Матвеевна", 1800, 2024),
    ("Афанасий", "Афанасьевич", "Афанасьевна", 1800, 1920),
    ("Прохор", "Прохорович", "Прохоровна", 1800, 1910),
    ("Лука", "Лукич", "Лукинична", 1800, 1910),
    ("Фома", "Фомич", "Фоминична", 1800, 1910),
    ("Ефим", "Ефимович", "Ефимовна", 1800, 1930),
    ("Сергей", "Сергеевич", "Сергеевна", 1850, 2024),
    ("Павел", "Павлович", "Павловна", 1850, 2024),
    ("Александр", "Александрович", "Александровна", 1850, 2024),
    ("Владимир", "Владимирович", "Владимировна", 1870, 2024),
    ("Константин", "Константинович", "Константиновна", 1850, 2024),
    ("Борис", "Борисович", "Борисовна", 1880, 2000),
    ("Виктор", "Викторович", "Викторовна", 1900, 2024),
    ("Юрий", "Юрьевич", "Юрьевна", 1920, 2010),
    ("Анатолий", "Анатольевич", "Анатольевна", 1910, 1990),
    ("Олег", "Олегович", "Олеговна", 1930, 2024),
    ("Евгений", "Евгеньевич", "Евгеньевна", 1900, 2024),
    ("Игорь", "Игоревич", "Игоревна", 1930, 2024),
    ("Геннадий", "Геннадьевич", "Геннадьевна", 1930, 1980),
    ("Денис", "Денисович", "Денисовна", 1970, 2024),
    ("Максим", "Максимович", "Максимовна", 1970, 2024),
    ("Артём", "Артёмович", "Артёмовна", 1980, 2024),
]

FEMALE_NAMES = [
    ("Анна", 1800, 2024),
    ("Мария", 1800, 2024),
    ("Евдокия", 1800, 1930),
    ("Пелагея", 1800, 1920),
    ("Агафья", 1800, 1910),
    ("Прасковья", 1800, 1920),
    ("Аграфена", 1800, 1920),
    ("Матрёна", 1800, 1920),
    ("Ефросинья", 1800, 1920),
    ("Дарья", 1800, 2024),
    ("Татьяна", 1800, 2024),
    ("Екатерина", 1800, 2024),
    ("Наталья", 1800, 2024),
    ("Ольга", 1850, 2024),
    ("Елена", 1850, 2024),
    ("Александра", 1850, 2024),
    ("Нина", 1890, 1990),
    ("Валентина", 1900, 1970),
    ("Зинаида", 1890, 1950),
    ("Клавдия", 1880, 1940),
    ("Антонина", 1890, 1960),
    ("Галина", 1920, 1980),
    ("Людмила", 1930, 1990),
    ("Тамара", 1920, 1970),
    ("Вера", 1880, 2024),
    ("Надежда", 1880, 2024),
    ("Любовь", 1880, 2024),
    ("Светлана", 1940, 2000),
    ("Ирина", 1940, 2024),
    ("Марина", 1950, 2024),
    ("Юлия", 1970, 2024),
    ("Анастасия", 1800, 2024),
    ("Ксения", 1800, 2024),
    ("Софья", 1800, 2024),
    ("Полина", 1800, 2024),
    ("Виктория", 1980, 2024),
]

SURNAMES = [
    "Соколов", "Иванов", "Смирнов", "Кузнецов", "Попов", "Лебедев", "Козлов", "Новиков",
    "Морозов", "Волков", "Соловьёв", "Васильев", "Зайцев", "Павлов", "Семёнов", "Голубев",
    "Виноградов", "Богданов", "Воробьёв", "Фёдоров", "Михайлов", "Беляев", "Тарасов",
    "Белов", "Комаров", "Орлов", "Киселёв", "Макаров", "Андреев", "Ковалёв", "Ильин",
    "Гусев", "Титов", "Кузьмин", "Кудрявцев", "Баранов", "Куликов", "Алексеев", "Степанов",
    "Яковлев", "Сорокин", "Сергеев", "Романов", "Захаров", "Борисов", "Королёв",
    "Герасимов", "Пономарёв", "Григорьев", "Лазарев", "Медведев", "Ершов", "Никитин",
    "Соболев", "Рябов", "Поляков", "Цветков", "Данилов", "Жуков", "Фролов", "Журавлёв",
    "Николаев", "Крылов", "Максимов", "Сидоров", "Осипов", "Белоусов", "Федотов",
    "Егоров", "Матвеев", "Бобров", "Калинин", "Антонов", "Тимофеев", "Никифоров",
    "Веселов", "Филиппов", "Марков", "Миронов", "Казаков", "Громов", "Фомин", "Давыдов",
    "Мельников", "Щербаков", "Колесников", "Карпов", "Афанасьев", "Власов", "Тихонов",
    "Покровский", "Преображенский", "Вишневский", "Успенский", "Толстой", "Черных",
    "Седых", "Шевченко", "Бондаренко", "Ткачук",
]

PROVINCES = [
    ("Тверская", ["Кашинский", "Бежецкий", "Старицкий"]),
    ("Ярославская", ["Ростовский", "Угличский", "Пошехонский"]),
    ("Костромская", ["Галичский", "Кинешемский"]),
    ("Владимирская", ["Суздальский", "Муромский", "Шуйский"]),
    ("Рязанская", ["Касимовский", "Зарайский"]),
    ("Тульская", ["Алексинский", "Белёвский"]),
    ("Калужская", ["Козельский", "Мещовский"]),
    ("Смоленская", ["Вяземский", "Дорогобужский"]),
    ("Орловская", ["Ливенский", "Елецкий"]),
    ("Тамбовская", ["Моршанский", "Козловский"]),
]

VILLAGES = [
    "с. Покровское", "с. Никольское", "с. Воскресенское", "д. Ивановка", "д. Берёзовка",
    "д. Петровка", "с. Спасское", "д. Малиновка", "с. Богородское", "д. Сосновка",
    "с. Троицкое", "д. Дубровка", "с. Знаменское", "д. Красная Горка", "с. Ильинское",
    "д. Горки", "с. Рождествено", "д. Выселки",
]

TOWNS = [
    "г. Тверь", "г. Ярославль", "г. Кострома", "г. Вологда", "г. Рязань", "г. Тула",
    "г. Калуга", "г. Смоленск", "г. Псков", "г. Владимир", "г. Иваново", "г. Орёл",
    "г. Курск", "г. Воронеж", "г. Тамбов", "г. Пенза", "г. Саратов", "г. Самара",
    "г. Казань", "г. Нижний Новгород", "г. Пермь", "г. Омск", "г. Новосибирск",
    "г. Томск", "г. Иркутск", "г. Минск", "г. Харьков", "г. Киев",
]

CAPITALS = ["г. Москва", "г. Санкт-Петербург"]

OCCUPATIONS = {
    # (men, women) by the era of the person's working life
    "old": (
        ["крестьянин", "кузнец", "мещанин", "священник", "плотник", "купец 3-й гильдии",
         "дьячок", "мельник", "сапожник"],
        ["крестьянка", "домохозяйка", "ткачиха", "швея", "повитуха"],
    ),
    "mid": (
        ["колхозник", "рабочий", "токарь", "шофёр", "учитель", "инженер", "военнослужащий",
         "агроном", "бухгалтер", "врач"],
        ["колхозница", "учительница", "медсестра", "ткачиха", "бухгалтер", "врач",
         "портниха", "агроном"],
    ),
    "new": (
        ["инженер", "программист", "экономист", "водитель", "врач", "менеджер",
         "предприниматель", "юрист"],
        ["экономист", "врач", "учительница", "дизайнер", "менеджер", "юрист",
         "бухгалтер", "программист"],
    ),
}

# Notes as people type them: punctuation, quotes of several kinds, and the characters
# that XML has to escape. One holds Polish letters that windows-1251 cannot hold, which
# reach the document as character references.
NOTES = [
    "Сведения со слов внука & правнучки; требуют проверки.",
    "В метрической книге записан как \"Иоанн\" — имя при крещении.",
    "Служил в 3-м полку (№ 117) <уточнить номер> с 1914 по 1917 г.",
    "Прозвище в деревне — 'Кузнец', по ремеслу деда.",
    "Семейное предание: «дом сгорел в 1921 г., остались только иконы & часы».",
    "Детей было 7 > выжили 4 (двое умерли во младенчестве, <1 года>).",
    "Фамилия в документах пишется по-разному: Соколов/Сокалов.",
    "Родом из Łódź (Лодзь), переехал в 1905 г.",
    "Письмо от 12.05.1943: \"Жив, здоров, бьём врага\".\nХранится у Марии П.",
    "  \nЗаписано со слов тёти:  \n  родилась в Покровском, крещена там же.  ",
    "Запрос в архив отправлен 03.02.2019; ответ: «сведений нет».",
    "Учился в гимназии (1898–1905); аттестат № 45 & похвальный лист.",
    "См. фото: слева направо — отец, мать, он сам <в центре>.",
    "Источник: перепись 1897 г., лист 12 об.",
]

CDATA_NOTES = [
    "Выписка из метрики: <№ 45> & \"копия верна\"",
    "Адрес на конверте: ул. Садовая, д. 5 <кв. 12> & \"до востребования\"",
]

CENSUS_YEARS = [1897, 1926, 1939, 1959, 1970, 1979, 1989, 2002, 2010, 2021]

AWARDS = ["Медаль \"За отвагу\"", "Орден Красной Звезды", "Медаль \"За трудовую доблесть\"",
          "Георгиевский крест 4-й ст."]

CEMETERIES = ["Никольское кладбище", "Введенское кладбище", "сельское кладбище",
              "городское кладбище", "кладбище \"Северное\""]

ARCHIVES = ["ГАТО", "ГАЯО", "ЦГА Москвы", "ГАВО", "ЦАМО"]

JPEG_HEAD = bytes.fromhex("FFD8FFE000104A46494600010101004800480000")
JPEG_TAIL = bytes.fromhex("FFD9")
BASE64_LINE_BYTES = 57  # 76 Base64 characters a line
PICTURE_CHUNK = BASE64_LINE_BYTES * 1150


def surname_form(surname, sex):
    if sex == "m":
        return surname
    if surname.endswith(("ов", "ев", "ёв", "ин")):
        return surname + "а"
    if surname.endswith(("ский", "цкий")):
        return surname[:-2] + "ая"
    if surname.endswith("ой"):
        return surname[:-2] + "ая"
    return surname  # -ых, -енко, -ук do not change


def names_in_use(names, year, last_field):
    fitting = [n for n in names if n[last_field - 1] <= year <= n[last_field]]
    return fitting or names


def plural_surname(surname):
    if surname.endswith(("ов", "ев", "ёв", "ин")):
        return surname + "ы"
    if surname.endswith(("ский", "цкий", "ой")):
        return surname[:-2] + "ие"
    return surname


# --------------------------------------------------------------------------------------
# The family model
# --------------------------------------------------------------------------------------


class Date:
    __slots__ = ("year", "month", "day", "precision")

    def __init__(self, year, month, day, precision):
        self.year, self.month, self.day, self.precision = year, month, day, precision

    def text(self):
        if self.precision == "day":
            return f"{self.day:02d}.{self.month:02d}.{self.year}"
        if self.precision == "about":
            return f"ок. {self.year}"
        if self.precision == "before":
            return f"до {self.year}"
        return str(self.year)


class Person:
    __slots__ = ("index", "pid", "sex", "first", "patronymic", "surname", "maiden", "birth",
                 "birth_place", "death", "death_place", "gen", "col", "father", "mother",
                 "unions", "family", "home")

    def __init__(self):
        self.father = self.mother = None
        self.maiden = None
        self.death = self.death_place = None
        self.unions = []


class Union:
    __slots__ = ("husband", "wife", "date", "place", "nested", "divorce", "children")

    def __init__(self):
        self.children = []
        self.divorce = None


class FamilyBuilder:
    """Grows families generation by generation until the tree holds the wanted count."""

    def __init__(self, count, rng, columns=None):
        self.count = count
        self.rng = rng
        self.persons = []
        self.queue = []  # unions whose children are still to be born, oldest first
        self.queue_head = 0
        self.waiting = []  # adults who marry someone from another family if one comes
        self.columns = {} if columns is None else columns  # next column in each generation
        self.families = 0

    def room(self, needed=1):
        return len(self.persons) + needed <= self.count

    def build(self):
        while self.room():
            self.add_founders()
            while self.queue_head < len(self.queue) and self.room():
                union = self.queue[self.queue_head]
                self.queue_head += 1
                self.raise_children(union)
        return self.persons

    # ---- dates -----------------------------------------------------------------------

    def date(self, year):
        rng = self.rng
        if year < 1880:
            precision = rng.choices(["day", "year", "about", "before"], [50, 30, 15, 5])[0]
        elif year < 1925:
            precision = rng.choices(["day", "year", "about"], [75, 20, 5])[0]
        else:
            precision = rng.choices(["day", "year"], [96, 4])[0]
        return Date(year, rng.randint(1, 12), rng.randint(1, 28), precision)

    def place(self, home):
        rng = self.rng
        r = rng.random()
        if r < 0.65:
            return home
        if r < 0.9:
            return rng.choice(TOWNS)
        return rng.choice(CAPITALS)

    def home_place(self, year):
        rng = self.rng
        if year < 1920 and rng.random() < 0.7:
            province, districts = rng.choice(PROVINCES)
            return f"{rng.choice(VILLAGES)}, {rng.choice(districts)} уезд, {province} губ."
        return rng.choice(TOWNS + CAPITALS)

    # ---- persons ---------------------------------------------------------------------

    def new_person(self, sex, year, gen, surname, father=None, mother=None, home=None,
                   grown=False, alive_in=0):
        rng = self.rng
        p = Person()
        p.index = len(self.persons)
        p.sex = sex
        p.gen = gen
        p.col = self.columns.get(gen, 0)
        self.columns[gen] = p.col + 1
        p.father, p.mother = father, mother
        if sex == "m":
            p.first = rng.choice(names_in_use(MALE_NAMES, year, 4))[0]
        else:
            p.first = rng.choice(names_in_use(FEMALE_NAMES, year, 2))[0]
        if father is not None:
            entry = next(n for n in MALE_NAMES if n[0] == father.first)
        else:
            entry = rng.choice(names_in_use(MALE_NAMES, year - 30, 4))
        p.patronymic = entry[1] if sex == "m" else entry[2]
        p.surname = surname_form(surname, sex)
        p.birth = self.date(year)
        p.home = home or self.home_place(year)
        p.birth_place = self.place(p.home) if rng.random() < 0.85 else None
        p.family = father.family if father is not None else self.new_family()
        self.set_death(p, grown, alive_in)
        self.persons.append(p)
        return p

    def new_family(self):
        self.families += 1
        return self.families

    def set_death(self, p, grown, alive_in):
        """Founders and partners from outside the tree are there because they married, so they
        grew up; a grown person may also have to be alive in a given year (a parent at a birth).
        """
        rng = self.rng
        year = p.birth.year
        infant = 0.25 if year < 1900 else 0.1 if year < 1945 else 0.02
        if not grown and rng.random() < infant:
            age = rng.randint(0, 5)
        elif year < 1900:
            age = int(rng.triangular(30, 92, 66))
        else:
            age = int(rng.triangular(40, 98, 76))
        if grown:
            age = max(age, rng.randint(35, 60))
        # Men born around the first decades of the century often fell in the war.
        if p.sex == "m" and not grown and 1905 <= year <= 1925 and rng.random() < 0.3:
            age = max(1941 - year + rng.randint(0, 4), 17)
        if year + age <= alive_in:
            age = alive_in - year + rng.randint(1, 30)
        if year + age < CURRENT_YEAR:
            p.death = self.date(year + age)
            if rng.random() < 0.8:
                p.death_place = self.place(p.home)

    def death_year(self, p):
        return p.death.year if p.death is not None else CURRENT_YEAR + 100

    # ---- families --------------------------------------------------------------------

    def add_founders(self):
        rng = self.rng
        year = rng.randint(1825, 1885)
        surname = rng.choice(SURNAMES)
        if not self.room(2):
            self.new_person(rng.choice("mf"), year, 0, surname, grown=True)
            return
        husband = self.new_person("m", year, 0, surname, grown=True)
        wife_year = year + rng.randint(-2, 8)
        wife = self.new_person("f", wife_year, 0, rng.choice(SURNAMES), home=husband.home,
                               grown=True)
        self.marry(husband, wife)

    def marry(self, husband, wife, not_before=0, followed=True, before=CURRENT_YEAR):
        """Records a marriage; a followed one has its children born later on."""
        rng = self.rng
        earliest = max(husband.birth.year + 19, wife.birth.year + 17, not_before)
        latest = min(self.death_year(husband), self.death_year(wife), before)
        if earliest > latest:
            return None
        year = min(earliest + rng.randint(0, 7), latest)
        u = Union()
        u.husband, u.wife = husband, wife
        u.date = self.date(year)
        u.place = self.place(husband.home) if rng.random() < 0.6 else None
        u.nested = rng.random() < 0.2
        if year >= 1930 and rng.random() < 0.06:
            u.divorce = year + rng.randint(2, 15)
        married = surname_form(husband.surname, "f")
        if wife.surname != married:
            wife.maiden = wife.maiden or wife.surname
            wife.surname = married
        husband.unions.append(u)
        wife.unions.append(u)
        if followed:
            self.queue.append(u)
        return u

    def raise_children(self, u):
        rng = self.rng
        mother, father = u.wife, u.husband
        start = u.date.year + rng.randint(0, 2)
        last = min(mother.birth.year + 44, self.death_year(mother),
                   self.death_year(father) + 1, CURRENT_YEAR, u.divorce or CURRENT_YEAR)
        if start < 1920:
            weights = [4, 6, 9, 12, 14, 14, 12, 10, 8, 6, 5]
        elif start < 1960:
            weights = [8, 20, 35, 22, 10, 4, 1]
        else:
            weights = [10, 35, 40, 12, 3]
        wanted = rng.choices(range(len(weights)), weights)[0]
        gen = max(father.gen, mother.gen) + 1
        surname = father.surname
        year = start
        children = []
        for _ in range(wanted):
            if year > last or not self.room():
                break
            child = self.new_person(rng.choice("mf"), year, gen, surname, father, mother,
                                    father.home if rng.random() < 0.8 else None)
            children.append(child)
            u.children.append(child)
            year += rng.randint(1, 4)
        for child in children:
            self.find_partner(child)
        self.maybe_remarry(u)

    def find_partner(self, p):
        rng = self.rng
        adult = p.birth.year + 18
        if adult > CURRENT_YEAR or self.death_year(p) < adult + 2 or rng.random() > 0.8:
            return
        partner = self.partner_from_waiting(p)
        if partner is None and rng.random() < 0.15:
            self.waiting.append(p)
            return
        if partner is None:
            partner = self.new_in_law(p)
        if partner is None:
            return
        if p.sex == "m":
            self.marry(p, partner)
        else:
            self.marry(partner, p)

    def partner_from_waiting(self, p):
        for i in range(len(self.waiting) - 1, max(len(self.waiting) - 200, 0) - 1, -1):
            q = self.waiting[i]
            if q.sex != p.sex and q.family != p.family and \
                    abs(q.birth.year - p.birth.year) <= 6 and not q.unions:
                del self.waiting[i]
                return q
        return None

    def new_in_law(self, p, not_before=0):
        """A partner from outside the tree, sometimes with the partner's parents."""
        rng = self.rng
        if p.sex == "m":
            sex, year = "f", p.birth.year + rng.randint(-1, 7)
        else:
            sex, year = "m", p.birth.year - rng.randint(-1, 6)
        year = max(min(year, CURRENT_YEAR - 18), not_before - 35)
        surname = rng.choice(SURNAMES)
        gen = max(p.gen - 1, 0)
        if self.room(3) and rng.random() < 0.2:
            father = self.new_person("m", year - rng.randint(25, 40), gen, surname, grown=True,
                                     alive_in=year)
            mother = self.new_person("f", min(father.birth.year + rng.randint(-2, 6), year - 19),
                                     gen, rng.choice(SURNAMES), home=father.home, grown=True,
                                     alive_in=year)
            # The partner's parents are known, but their line is not followed.
            parents = self.marry(father, mother, followed=False, before=year - 1)
            if parents is not None:
                partner = self.new_person(sex, year, p.gen, surname, father, mother, grown=True)
                parents.children.append(partner)
                return partner
        if not self.room():
            return None
        return self.new_person(sex, year, p.gen, surname, grown=True)

    def maybe_remarry(self, u):
        """A widower or a divorced man marries again; the children go under each wife."""
        rng = self.rng
        husband = u.husband
        end = u.divorce or self.death_year(u.wife)
        if end >= min(self.death_year(husband), CURRENT_YEAR) - 2 or \
                len(husband.unions) > 1 or end - husband.birth.year > 55 or rng.random() > 0.08:
            return
        wife = self.new_in_law(husband, not_before=end + 1)
        if wife is not None:
            self.marry(husband, wife, not_before=end + 1)


# --------------------------------------------------------------------------------------
# Plans that do not depend on the family structure's random choices
# --------------------------------------------------------------------------------------


def assign_ids(persons, rng, next_id=1):
    """Ids grow in creation order with gaps where persons were deleted from the tree."""
    deleted = []
    for p in persons:
        while rng.random() < 0.02:
            deleted.append(next_id)
            next_id += 1
        p.pid = next_id
        next_id += 1
    return deleted, next_id


# Ids that collide for the C++ standard library's string hash (libstdc++'s std::hash: a 64-bit
# MurmurHash2 under the fixed seed below): a converter that finds ids again through that hash, in
# a table of buckets or of slots, finds them all in one place. The hash starts from a state made
# of the seed and the text's length, takes each 8-byte block k into it as h = (h ^ F(k)) * M, where
# F(k) = shift_mix(k * M) * M can be undone, and mixes the last state into the hash. So from a
# given state, for any first block, the second block that leads to a chosen state can be worked
# out, and it is printable now and then: a stage of a few such pairs of blocks, all leading from
# one state to the same next one, and a text made of one pair of each stage, give texts of one
# length and one hash, as many as the stages' choices multiply to.

MURMUR_MUL = 0xC6A4A7935BD1E995
MURMUR_MUL_INVERSE = pow(MURMUR_MUL, -1, 1 << 64)
MURMUR_SEED = 0xC70F6907
WORD = (1 << 64) - 1
# Printable ASCII that needs no escape in XML and that Windows takes in a file name.
ID_BYTES = bytes(c for c in range(0x21, 0x7F) if chr(c) not in "\"&'<>/\\:*?|")
PRINTABLE_PAIRS = [a | b << 8 for a in ID_BYTES for b in ID_BYTES]
ID_STAGE_CHOICES = 16  # pairs of blocks a stage offers: four bits of the number each
ID_STAGE_BYTES = 16
PERSON_FILE_SUFFIX = ".xml"


def shift_mix(x):
    return x ^ (x >> 47)  # its own inverse: the shift is more than half the word


def murmur_block(k):
    return (shift_mix((k * MURMUR_MUL) & WORD) * MURMUR_MUL) & WORD


def murmur_block_inverse(y):
    return (shift_mix((y * MURMUR_MUL_INVERSE) & WORD) * MURMUR_MUL_INVERSE) & WORD


def murmur_step(state, k):
    return ((state ^ murmur_block(k)) * MURMUR_MUL) & WORD


def printable_block(rng):
    return int.from_bytes(bytes(rng.choices(ID_BYTES, k=8)), "little")


def block_bytes(k):
    return k.to_bytes(8, "little")  # the hash reads a block as the machine does


def colliding_stage(state, rng):
    """ID_STAGE_CHOICES texts of two printable blocks that all take the hash from state to one
    state; and that state."""
    first = printable_block(rng), printable_block(rng)
    goal = murmur_step(murmur_step(state, first[0]), first[1])
    needed = (goal * MURMUR_MUL_INVERSE) & WORD  # what the second block's F must give
    texts = {block_bytes(first[0]) + block_bytes(first[1])}
    while len(texts) < ID_STAGE_CHOICES:
        # First blocks that differ in their low two bytes: cheaper to make than random ones.
        high = printable_block(rng) & ~0xFFFF
        for low in PRINTABLE_PAIRS:
            k1 = high | low
            second = block_bytes(murmur_block_inverse(needed ^ murmur_step(state, k1)))
            if not second.translate(None, ID_BYTES):  # every byte printable
                texts.add(block_bytes(k1) + second)
                break
    return sorted(texts), goal


class CollidingTexts:
    """count texts of one length whose std::hash is one, once suffix is put after each."""

    def __init__(self, count, suffix, rng):
        stages = 1
        while ID_STAGE_CHOICES ** stages < count:
            stages += 1
        length = stages * ID_STAGE_BYTES + len(suffix)
        state = MURMUR_SEED ^ ((length * MURMUR_MUL) & WORD)
        self.stages = []
        for _ in range(stages):
            texts, state = colliding_stage(state, rng)
            self.stages.append(texts)

    def text(self, number):
        if not 0 <= number < ID_STAGE_CHOICES ** len(self.stages):
            raise ValueError(f"text {number} is past the colliding texts planned")
        pieces = []
        for texts in self.stages:
            number, choice = divmod(number, ID_STAGE_CHOICES)
            pieces.append(texts[choice])
        return b"".join(pieces).decode("ascii")


class CollidingIds:
    """Ids for the numbers 0 to count - 1 in two families of colliding texts, taken in turn: the
    ids of even numbers collide as ids (a table of persons by id), those of odd numbers as the
    names of their person documents, the id followed by ".xml" (a table of files by name)."""

    def __init__(self, count, seed):
        rng = random.Random(f"{seed}:colliding-ids")
        half = (count + 1) // 2
        self.families = (CollidingTexts(half, "", rng),
                         CollidingTexts(half, PERSON_FILE_SUFFIX, rng))

    def text(self, number):
        return self.families[number % 2].text(number // 2)


def plan_coordinates(count, rng):
    kinds = []
    for _ in range(count):
        r = rng.random()
        kinds.append("none" if r < 0.04 else "zero" if r < 0.07 else
                     "no-x1" if r < 0.08 else "partial" if r < 0.10 else "full")
    # Every tree shows both ways a person can be unplaced.
    if count >= 3:
        for kind in ("none", "zero"):
            spots = [i for i, k in enumerate(kinds) if k == "full"]
            if kind not in kinds and spots:
                kinds[rng.choice(spots)] = kind
    return kinds


def plan_dangling(count, rng, deleted, next_id):
    if count < 2:
        return {}
    wanted = max(1, round(count * 0.004))
    missing = deleted[:] or list(range(next_id + 1, next_id + 1 + wanted))
    return {i: (rng.choice(["parent", "child", "spouse"]), rng.choice(missing))
            for i in sorted(rng.sample(range(count), wanted))}


def plan_pictures(count, share, rng):
    wanted = min(count, round(count * share))
    plans = {}
    for i in sorted(rng.sample(range(count), wanted)):
        forms = [rng.choice(["photo", "portrait", "album"])]
        if rng.random() < 0.1:
            forms.append("document")
        plans[i] = forms
    return plans


# --------------------------------------------------------------------------------------
# Writing
# --------------------------------------------------------------------------------------


def escape_text(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def escape_attr(text):
    return escape_text(text).replace("\"", "&quot;")


class XmlOut:
    """Writes windows-1251 XML straight to a binary stream as it is made."""

    def __init__(self, stream, crlf=False):
        self.stream = stream
        self.crlf = crlf
        self.parts = []
        self.written = 0

    def line(self, depth, markup):
        self.parts.append(INDENT * depth + markup + "\n")

    def leaf(self, depth, name, text, attrs=()):
        self.line(depth, f"<{name}{render_attrs(attrs)}>{escape_text(text)}</{name}>")

    def flush(self):
        if self.parts:
            self.raw("".join(self.parts).encode("cp1251", "xmlcharrefreplace"))
            self.parts = []

    def raw(self, data):
        # Windows exports end every line, in markup, texts and Base64 alike, with CR LF.
        if self.crlf:
            data = data.replace(b"\n", b"\r\n")
        self.stream.write(data)
        self.written += len(data)


def render_attrs(attrs):
    return "".join(f" {name}=\"{escape_attr(str(value))}\"" for name, value in attrs)


def root_person(persons):
    """The first person of the deepest generation (of the first block)."""
    if not persons:
        return None
    deepest = max(p.gen for p in persons)
    return next(p for p in persons if p.gen == deepest)


def person_blocks(count, seed):
    """The tree's persons as (block seed, persons) in blocks of at most BLOCK_PERSONS, each
    a set of families of its own, built only when the block before it is written. The first
    block's seed is the tree's own."""
    columns = {}
    number = 0
    while True:
        size = min(count, BLOCK_PERSONS)
        block_seed = seed if number == 0 else f"{seed}/{number}"
        yield block_seed, FamilyBuilder(size, random.Random(block_seed), columns).build()
        count -= size
        number += 1
        if count <= 0:
            return


class TreeWriter:
    """Writes the persons in id order, block by block; each person's text is flushed before
    its pictures."""

    def __init__(self, out, options, seed):
        self.out = out
        self.options = options
        self.seed = seed
        self.text_rng = random.Random(f"{seed}:text")
        self.picture_rng = random.Random(f"{seed}:bytes")
        self.picture_count = 0
        self.person_count = 0
        self.next_id = 1
        # Far more than the ids a tree of that many persons numbers, deleted ones included.
        self.colliding = CollidingIds(2 * options.persons + 1024, seed) \
            if options.colliding_ids else None

    def plan(self, persons, block_seed):
        """Ids, coordinates, dangling references and pictures of one block."""
        plan_rng = random.Random(f"{block_seed}:plan")
        # A block of BLOCK_PERSONS persons has about 2,000 deleted ids, so that its dangling
        # references never fall back on ids past its end (the next block's persons).
        deleted, self.next_id = assign_ids(persons, plan_rng, self.next_id)
        self.coords = plan_coordinates(len(persons), plan_rng)
        self.dangling = plan_dangling(len(persons), plan_rng, deleted, self.next_id)
        share = self.options.picture_share if self.options.picture_bytes > 0 else 0.0
        self.pictures = plan_pictures(len(persons), share,
                                      random.Random(f"{block_seed}:pictures"))
        if self.colliding:
            for p in persons:
                p.pid = self.colliding.text(p.pid)
            self.dangling = {i: (kind, self.colliding.text(missing))
                             for i, (kind, missing) in self.dangling.items()}

    def write(self, count):
        out = self.out
        blocks = person_blocks(count, self.seed)
        block_seed, persons = next(blocks)
        self.plan(persons, block_seed)
        rng = random.Random(f"{self.seed}:header")
        y, m, d = EXPORT_DATE_BASE
        date = f"{d + rng.randint(0, 27):02d}.{m + rng.randint(0, 8):02d}.{y} " \
               f"{rng.randint(8, 22):02d}:{rng.randint(0, 59):02d}"
        out.parts.append("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n")
        out.line(0, f"<tomilrecord{render_attrs([('date', date)])}>")
        root = root_person(persons)
        tree_file = (plural_surname(persons[0].surname) if persons else "Пусто") + ".tre"
        out.line(1, "<tree" + render_attrs([("file", tree_file),
                                            ("root", root.pid if root else ""),
                                            ("persons", count)]) + "/>")
        out.line(1, "<Pers>")
        while persons is not None:
            for p in persons:
                self.write_person(p)
                out.flush()
            self.person_count += len(persons)
            persons = None  # the written block is freed before the next one is built
            block_seed, persons = next(blocks, (None, None))
            if persons is not None:
                self.plan(persons, block_seed)
        out.line(1, "</Pers>")
        out.line(0, "</tomilrecord>")
        out.flush()

    # ---- one person ------------------------------------------------------------------

    def write_person(self, p):
        out, rng = self.out, self.text_rng
        attrs = [("id", p.pid)] + self.coordinate_attrs(p)
        if rng.random() < 0.05:
            attrs.append(("mark", rng.choice(["1", "2", "важно"])))
        out.line(2, f"<{self.options.person_element}{render_attrs(attrs)}>")
        references_first = rng.random() < 0.1
        if references_first:
            self.write_parents(p)
        self.write_names(p)
        self.write_birth(p)
        if not references_first:
            self.write_parents(p)
        self.write_death(p)
        self.write_occupation(p)
        self.write_events(p)
        self.write_unions(p)
        self.write_dangling(p)
        self.write_note(p)
        out.flush()
        for form in self.pictures.get(p.index, ()):
            self.write_picture(p, form)
        out.line(2, f"</{self.options.person_element}>")

    def coordinate_attrs(self, p):
        x1 = 20 + p.col * 160
        y1 = 20 + p.gen * 120
        full = [("x1", x1), ("y1", y1), ("x2", x1 + 140), ("y2", y1 + 90)]
        kind = self.coords[p.index]
        if kind == "none":
            return []
        if kind == "zero":
            return [("x1", 0)] + full[1:]
        if kind == "no-x1":
            return full[1:]
        if kind == "partial":
            return full[:2]
        return full

    def write_names(self, p):
        out = self.out
        out.leaf(3, "surname", p.surname)
        out.leaf(3, "name", p.first)
        out.leaf(3, "patronymic", p.patronymic)
        if p.maiden:
            out.leaf(3, "maiden", p.maiden)
        out.leaf(3, "sex", "м" if p.sex == "m" else "ж")

    def write_parents(self, p):
        out, rng = self.out, self.text_rng
        for tag, parent in (("father", p.father), ("mother", p.mother)):
            if parent is not None:
                attrs = [("id", parent.pid)]
                if rng.random() < 0.02:
                    attrs.append(("kind", "приёмный" if tag == "father" else "приёмная"))
                out.line(3, f"<{tag}{render_attrs(attrs)}/>")

    def write_event_body(self, depth, date, place):
        out = self.out
        if date is not None:
            out.leaf(depth, "date", date.text())
        if place is not None:
            out.leaf(depth, "place", place)

    def write_birth(self, p):
        out, rng = self.out, self.text_rng
        out.line(3, "<birth>")
        self.write_event_body(4, p.birth, p.birth_place)
        if p.birth.year < 1918 and rng.random() < 0.15:
            self.write_source(4, p.birth.year)
        out.line(3, "</birth>")

    def write_source(self, depth, year):
        out, rng = self.out, self.text_rng
        out.line(depth, "<source>")
        out.line(depth + 1, "<archive>")
        out.leaf(depth + 2, "name", rng.choice(ARCHIVES))
        out.leaf(depth + 2, "fond", str(rng.randint(1, 1200)))
        out.leaf(depth + 2, "case", f"{rng.randint(1, 90)}/{year}")
        out.line(depth + 1, "</archive>")
        out.leaf(depth + 1, "sheet", f"л. {rng.randint(1, 300)}{rng.choice(['', ' об.'])}")
        out.line(depth, "</source>")

    def write_death(self, p):
        out, rng = self.out, self.text_rng
        if p.death is None:
            return
        out.line(3, "<death>")
        self.write_event_body(4, p.death, p.death_place)
        if rng.random() < 0.3:
            out.leaf(4, "burial", rng.choice(CEMETERIES))
        out.line(3, "</death>")

    def write_occupation(self, p):
        rng = self.text_rng
        if p.birth.year + 16 > CURRENT_YEAR or (p.death and p.death.year - p.birth.year < 16):
            return
        if rng.random() > 0.7:
            return
        working = p.birth.year + 25
        era = "old" if working < 1920 else "mid" if working < 1990 else "new"
        choices = OCCUPATIONS[era][0 if p.sex == "m" else 1]
        self.out.leaf(3, "occupation", rng.choice(choices))

    def write_events(self, p):
        out, rng = self.out, self.text_rng
        for _ in range(rng.choices([0, 1, 2], [70, 22, 8])[0]):
            choices = life_events(p)
            if not choices:
                return
            kind, year, attrs = rng.choice(choices)
            if kind == "Награда":
                attrs = attrs + [("title", rng.choice(AWARDS))]
            out.line(3, f"<event{render_attrs([('type', kind)] + attrs)}>")
            out.leaf(4, "date", p.birth.text() if kind == "Крещение" else str(year))
            place = p.birth_place if kind == "Крещение" else rng.choice(TOWNS + VILLAGES)
            if place:
                out.leaf(4, "place", place)
            if rng.random() < 0.2:
                out.leaf(4, "note", rng.choice(NOTES))
            if rng.random() < 0.15 or (kind == "Перепись" and rng.random() < 0.5):
                self.write_source(4, year)
            out.line(3, "</event>")

    def write_unions(self, p):
        out = self.out
        kind, missing = self.dangling.get(p.index, (None, None))
        for number, u in enumerate(p.unions):
            partner = u.wife if p is u.husband else u.husband
            out.line(3, f"<spouse{render_attrs([('id', partner.pid)])}>")
            if u.nested:
                out.line(4, "<wedding>")
                self.write_event_body(5, u.date, u.place)
                out.line(4, "</wedding>")
            else:
                self.write_event_body(4, u.date, u.place)
            for child in u.children:
                out.line(4, f"<child{render_attrs([('id', child.pid)])}/>")
            if kind == "child" and number == 0:
                # A child of this marriage who was deleted from the tree.
                out.line(4, f"<child{render_attrs([('id', missing)])}/>")
            if u.divorce:
                out.leaf(4, "divorce", str(u.divorce))
            out.line(3, "</spouse>")

    def write_dangling(self, p):
        if p.index not in self.dangling:
            return
        out = self.out
        kind, missing = self.dangling[p.index]
        if kind == "child" and p.unions:
            return  # written among the children of the first marriage
        if kind == "parent" and (p.father is None or p.mother is None):
            tag = "father" if p.father is None else "mother"
            out.line(3, f"<{tag}{render_attrs([('id', missing)])}/>")
        else:
            out.line(3, f"<spouse{render_attrs([('id', missing)])}>")
            out.leaf(4, "note", "Супруг(а) удалён(а) из древа")
            out.line(3, "</spouse>")

    def write_note(self, p):
        out, rng = self.out, self.text_rng
        r = rng.random()
        if r < 0.005:
            out.line(3, f"<note><![CDATA[{rng.choice(CDATA_NOTES)}]]></note>")
        elif r < 0.2:
            out.leaf(3, "note", rng.choice(NOTES))

    # ---- pictures --------------------------------------------------------------------

    def write_picture(self, p, form):
        out = self.out
        self.picture_count += 1
        if form == "photo":
            self.write_base64(3, "photo", [("b64", "T")])
            out.leaf(3, "file", f"photo_{p.pid}.jpg")
        elif form == "portrait":
            out.leaf(3, "file", f"portrait{p.pid}.jpg")
            self.write_base64(3, "portrait", [("kind", "фото"), ("b64", "T")])
        elif form == "album":
            out.line(3, "<album>")
            out.leaf(4, "title", "Семейный альбом")
            out.leaf(4, "file", f"scan_{p.pid}_1.jpg")
            self.write_base64(4, "preview", [])
            out.line(3, "</album>")
        else:
            out.line(3, f"<document{render_attrs([('type', 'Метрика')])}>")
            out.leaf(4, "date", p.birth.text())
            self.write_base64(4, "image", [("b64", "T")])
            out.leaf(4, "file", f"doc_{p.pid}.jpg")
            out.line(3, "</document>")

    def write_base64(self, depth, name, attrs):
        out = self.out
        out.parts.append(f"{INDENT * depth}<{name}{render_attrs(attrs)}>\n")
        out.flush()
        pending = b""
        for piece in picture_bytes(self.options.picture_bytes, self.picture_rng):
            pending += piece
            whole = len(pending) - len(pending) % BASE64_LINE_BYTES
            if whole >= PICTURE_CHUNK:
                out.raw(base64.encodebytes(pending[:whole]))
                pending = pending[whole:]
        if pending:
            out.raw(base64.encodebytes(pending))
        out.parts.append(f"{INDENT * depth}</{name}>\n")


# --------------------------------------------------------------------------------------
# The blow-up tree
# --------------------------------------------------------------------------------------

BLOWUP_TEXTS = 10  # text elements of the large person
BLOWUP_TEXT_BYTES = 100_000  # bytes of markup in each: Cyrillic notes, a line break now and then
BLOWUP_REFERENCES = ("father", "mother", "spouse")


class BlowUpWriter:
    """Writes a person `big` with BLOWUP_TEXTS notes of about BLOWUP_TEXT_BYTES bytes each
    (about 1 MB), and a person `a` who references `big` a given number of times, as father,
    mother and spouse in turn: every reference copies the whole of `big` into the person
    document of `a`."""

    def __init__(self, out, options, seed):
        self.out = out
        self.options = options
        self.rng = random.Random(f"{seed}:blowup")
        self.picture_count = 0
        self.person_count = 2

    def write(self, references):
        out = self.out
        element = self.options.person_element
        out.parts.append("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n")
        out.line(0, f"<tomilrecord{render_attrs([('date', '01.03.2024 12:00')])}>")
        out.line(1, "<tree" + render_attrs([("file", "Соколовы.tre"), ("root", "a"),
                                            ("persons", 2)]) + "/>")
        out.line(1, "<Pers>")
        out.line(2, f"<{element}{render_attrs([('id', 'big'), ('x1', 20), ('y1', 20)])}>")
        self.write_names("Соколов", "Иван", "Петрович", "м")
        for _ in range(BLOWUP_TEXTS):
            out.leaf(3, "note", self.text())
            out.flush()
        out.line(2, f"</{element}>")
        out.line(2, f"<{element}{render_attrs([('id', 'a'), ('x1', 20), ('y1', 140)])}>")
        self.write_names("Соколова", "Анна", "Ивановна", "ж")
        for number in range(references):
            tag = BLOWUP_REFERENCES[number % len(BLOWUP_REFERENCES)]
            out.line(3, f"<{tag}{render_attrs([('id', 'big')])}/>")
            if number % 10_000 == 9_999:
                out.flush()
        out.line(2, f"</{element}>")
        out.line(1, "</Pers>")
        out.line(0, "</tomilrecord>")
        out.flush()

    def write_names(self, surname, name, patronymic, sex):
        self.out.leaf(3, "surname", surname)
        self.out.leaf(3, "name", name)
        self.out.leaf(3, "patronymic", patronymic)
        self.out.leaf(3, "sex", sex)

    def text(self):
        lines, line, size = [], [], 0
        while size < BLOWUP_TEXT_BYTES:
            sentence = self.rng.choice(NOTES).strip().replace("\n", " ")
            line.append(sentence)
            size += len(escape_text(sentence).encode("cp1251", "xmlcharrefreplace")) + 1
            if len(line) == 4:
                lines.append(" ".join(line))
                line = []
        lines.append(" ".join(line))
        return "\n".join(lines).strip()


def life_events(p):
    """The events that fit the person's lifetime: (type, year, further attributes)."""
    born = p.birth.year
    end = min(p.death.year if p.death else CURRENT_YEAR, CURRENT_YEAR)
    events = []
    if born < 1918:
        events.append(("Крещение", born, []))
    events += [("Перепись", y, []) for y in CENSUS_YEARS if born <= y <= end]
    if end - born < 16:
        return events
    if p.sex == "m":
        events.append(("Военная служба", born + 19, [("rank", "рядовой")]))
    events.append(("Переезд", min(born + 22, end), []))
    if born + 17 >= 1880:
        events.append(("Окончание учёбы", min(born + 17, end), []))
    if end >= 1914 and born <= 1975:
        events.append(("Награда", max(min(born + 30, end, 1990), 1914), []))
    if born <= 1941 <= end:
        events.append(("Эвакуация", 1941, [("source", "справка ЗАГС & архив")]))
    if end >= 1933:
        events.append(("Получение паспорта", max(born + 16, 1933), []))
    return events


def picture_bytes(size, rng):
    """The bytes of one picture in pieces: a JPEG header, noise, and the end marker."""
    head = JPEG_HEAD[:size]
    yield head
    left = size - len(head)
    tail = JPEG_TAIL[:left]
    left -= len(tail)
    while left > 0:
        n = min(left, PICTURE_CHUNK)
        yield rng.randbytes(n)
        left -= n
    yield tail


# --------------------------------------------------------------------------------------
# Command line
# --------------------------------------------------------------------------------------


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Generate a realistic family-tree export (windows-1251 XML).")
    parser.add_argument("--persons", type=int, default=100, help="number of persons (100)")
    parser.add_argument("--seed", type=int, default=1, help="random seed (1)")
    parser.add_argument("--picture-share", type=float, default=0.1,
                        help="fraction of persons with a picture (0.1)")
    parser.add_argument("--picture-bytes", type=int, default=30000,
                        help="decoded size of each picture in bytes; 0 for none (30000)")
    parser.add_argument("--no-pictures", action="store_true", help="write no pictures")
    parser.add_argument("--person-element", default=PERSON_ELEMENT,
                        help="element name of a person (p)")
    parser.add_argument("--crlf", action="store_true",
                        help="end lines with CR LF, as Windows exports do")
    parser.add_argument("--colliding-ids", action="store_true",
                        help="ids of printable ASCII instead of numbers: half of them of one "
                             "std::hash as ids, half as file names (libstdc++); 64 bytes long up "
                             "to 65,000 persons")
    parser.add_argument("--blowup", type=int, metavar="MB",
                        help="write the blow-up tree instead: person a references person big "
                             "(about 1 MB of text) MB times; --persons and the picture options "
                             "do not apply")
    parser.add_argument("--output", default="-", help="output file; - for standard output")
    parser.add_argument("--quiet", action="store_true", help="print no summary line")
    options = parser.parse_args(argv)
    if options.persons < 0:
        parser.error("--persons must not be negative")
    if not 0.0 <= options.picture_share <= 1.0:
        parser.error("--picture-share must be between 0 and 1")
    if options.picture_bytes < 0:
        parser.error("--picture-bytes must not be negative")
    if options.blowup is not None and options.blowup < 0:
        parser.error("--blowup must not be negative")
    if options.no_pictures:
        options.picture_bytes = 0
    return options


def generate(options, stream):
    out = XmlOut(stream, options.crlf)
    if options.blowup is not None:
        writer = BlowUpWriter(out, options, options.seed)
        writer.write(options.blowup)
    else:
        writer = TreeWriter(out, options, options.seed)
        writer.write(options.persons)
    return writer


def main(argv=None):
    options = parse_args(argv)
    started = time.monotonic()
    if options.output == "-":
        writer = generate(options, sys.stdout.buffer)
        sys.stdout.buffer.flush()
    else:
        with open(options.output, "wb", buffering=1 << 20) as stream:
            writer = generate(options, stream)
    if not options.quiet:
        elapsed = time.monotonic() - started
        print(f"generate_tree: {writer.person_count} persons, {writer.picture_count} pictures, "
              f"{writer.out.written / 1e6:.1f} MB in {elapsed:.1f} s", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
